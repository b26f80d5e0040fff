/*
 * Checks, from tables, which base names may become data file names, what upper-cased name results,
 * and which names count as carrying the extension.
 */
#include "record/data_file_name.h"

#include <gtest/gtest.h>

#include <string>

TEST(DataFileNameTest, AUsableBaseNameMakesItsUpperCaseNameWithTheExtension) {
  struct Case {
    const char* name;
    std::string base;
    bool usable;
    const char* file = "";
  };
  const Case cases[] = {
      {"letters upper-cased", "Acme", true, "ACME.KV"},
      {"blanks, digits and points kept", "My Co 2.b", true, "MY CO 2.B.KV"},
      {"bytes above ASCII kept as they are", "caf\xE9", true, "CAF\xE9.KV"},
      {"a base that ends in the extension gets another", "acme.kv", true, "ACME.KV.KV"},
      {"empty: it would name a hidden file", "", false},
      {"a '/' leads out of the directory", "sub/ACME", false},
      {"a NUL would cut the name short", std::string("AC\0ME", 5), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UsableBaseName(c.base), c.usable);
    // A refused base has no file name to expect, so DataFileName is asked only about usable ones.
    if (c.usable) {
      EXPECT_EQ(DataFileName(c.base), c.file);
    }
  }
}

TEST(DataFileNameTest, TheExtensionIsMatchedInAnyLetterCaseAndOnlyAtTheEnd) {
  for (const char* name : {"ACME.KV", "acme.kv", "Acme.kV", ".kv"}) EXPECT_TRUE(HasDataFileExtension(name)) << name;
  // ACMEKV and kv lack the point, while .kv above passes with nothing before it.
  for (const char* name : {"ACME", "ACME.KVX", "ACME.KV.BAK", "ACMEKV", "kv"})
    EXPECT_FALSE(HasDataFileExtension(name)) << name;
}
