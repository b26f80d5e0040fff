#pragma once
// For the tests of the import of many companies: zip archives written with
// libzip, and the test archive, made of the facts fixtures cut from real
// filings and of members made by hand, one for each way a company is passed
// over. Needs KESTROVA_FACTS_DIR and libzip.

#include <zip.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ZipMember {
  std::string Name;
  std::string Bytes;
  zip_int32_t Method = ZIP_CM_DEFLATE;
};

// Writes members to path in their order, a name ending in '/' as a folder;
// false when libzip fails.
inline bool WriteZip(const std::string& path, const std::vector<ZipMember>& members) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (zip == nullptr) return false;
  for (const ZipMember& member : members) {
    bool added = false;
    if (member.Name.ends_with('/')) {
      added = zip_dir_add(zip, member.Name.c_str(), ZIP_FL_ENC_UTF_8) >= 0;
    } else if (zip_source_t* source = zip_source_buffer(zip, member.Bytes.data(), member.Bytes.size(), 0)) {
      const zip_int64_t index = zip_file_add(zip, member.Name.c_str(), source, ZIP_FL_ENC_UTF_8);
      if (index < 0) zip_source_free(source);
      added = index >= 0 && zip_set_file_compression(zip, zip_uint64_t(index), member.Method, 0) == 0;
    }
    if (!added) {
      zip_discard(zip);
      return false;
    }
  }
  return zip_close(zip) == 0;
}

inline std::string FactsFixture(const std::string& name) {
  std::ifstream in(std::string(KESTROVA_FACTS_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A company facts file of one company with an annual net income for each
// year ending on one of ends, form given.
inline std::string OneCompanyFacts(long cik, const std::string& name, const std::vector<std::string>& ends,
                                   const std::string& form = "10-K", long netIncome = 1000) {
  std::string facts;
  for (const std::string& end : ends) {
    const std::string start = std::to_string(std::stoi(end.substr(0, 4)) - 1) + end.substr(4);
    facts += std::string(facts.empty() ? "" : ",") + "{\"start\": \"" + start + "\", \"end\": \"" + end +
             "\", \"val\": " + std::to_string(netIncome) + ", \"accn\": \"0000000001-" + end.substr(2, 2) +
             "-000001\", \"fy\": " + end.substr(0, 4) + ", \"fp\": \"FY\", \"form\": \"" + form + "\", \"filed\": \"" +
             std::to_string(std::stoi(end.substr(0, 4)) + 1) + "-02-20\"}";
  }
  return "{\"cik\": " + std::to_string(cik) + ", \"entityName\": \"" + name +
         "\", \"facts\": {\"us-gaap\": {\"NetIncomeLoss\": {\"label\": \"Net Income\", \"units\": {\"USD\": [" + facts +
         "]}}}}}\n";
}

// The members of the test archive, in its order, and what becomes of each
// with the tickers of company_tickers.json in the fixtures:
//   CIK0001640147.json  Snowflake, cut from its filings: SNOW.KV, 7 periods
//   CIK0001997711.json  Logistic Properties, IFRS: without us-gaap facts
//   CIK0001045810.json  "{}", as the SEC writes a company of no facts: empty
//   CIK0000000002.json  a company no ticker file lists: without a ticker
//   CIK0000320193.json  cut short in the middle: damaged
//   CIK0001652044.json  Alphabet, listed as GOOGL and GOOG: GOOGL.KV, 2 periods
//   CIK0000789019.json  quarterly reports alone: without a fiscal year
//   notes/, notes/README.txt  not a facts file: not read
inline std::vector<ZipMember> TestArchiveMembers() {
  const std::string snow = FactsFixture("snow_facts.json");
  return {
      {"CIK0001640147.json", snow},
      {"CIK0001997711.json", FactsFixture("lpa_facts.json")},
      {"CIK0001045810.json", "{}", ZIP_CM_STORE},
      {"CIK0000000002.json", OneCompanyFacts(2, "Nobody Listed Inc", {"2023-12-31"})},
      {"CIK0000320193.json", snow.substr(0, snow.size() / 2)},
      {"CIK0001652044.json", OneCompanyFacts(1652044, "Alphabet Inc.", {"2022-12-31", "2023-12-31"})},
      {"CIK0000789019.json", OneCompanyFacts(789019, "MICROSOFT CORP", {"2024-03-31"}, "10-Q")},
      {"notes/", ""},
      {"notes/README.txt", "made for the tests\n"},
  };
}
