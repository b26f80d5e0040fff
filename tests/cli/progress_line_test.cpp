#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ProgressLineTest, SaysHowManyAreDoneHowFastAndHowLongIsLeft) {
  struct Case {
    const char* name;
    BulkProgress progress;
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {"at the start", {0, 17133, 0, 18'000'000'000}, 0, "0 of 17133 companies"},
      {"before a second: no rate yet", {40, 17133, 90'000'000, 18'000'000'000}, 0.5, "40 of 17133 companies"},
      {"a rate", {3000, 17133, 3'000'000'000, 18'000'000'000}, 10, "3000 of 17133 companies, 300.0 MB/s, 0:50 left"},
      {"an hour and more", {1, 17133, 1'000'000, 18'000'000'000}, 1, "1 of 17133 companies, 1.0 MB/s, 4:59:59 left"},
      {"done", {7, 7, 500, 500}, 2, "7 of 7 companies, 0.0 MB/s, 0:00 left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProgressText(c.progress, c.seconds), c.text);
  }
}

// Drawn over itself at most ten times a second, cut to the terminal's
// width, and taken away before anything else is told.
TEST(ProgressLineTest, RedrawsAtMostTenTimesASecondAndOnlyOnATerminal) {
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "a terminal" : "a pipe");
    double now = 100;
    std::vector<std::string> written;
    {
      ProgressLine line({.IsTerminal = terminal,
                         .Columns = [] { return std::size_t(30); },
                         .Seconds = [&] { return now; },
                         .Write = [&](std::string_view bytes) { written.emplace_back(bytes); }});
      for (std::size_t done = 0; done <= 100; ++done) {
        line.Show({done, 100, done, 100});
        now += 0.01;  // a member every hundredth of a second: one line in ten is drawn
      }
      line.Clear();
      line.Clear();
      line.Say("writing 2 data files");
    }  // and taken away at the end
    if (!terminal) {
      EXPECT_TRUE(written.empty());
      continue;
    }
    ASSERT_EQ(written.size(), 11 + 1 + 1 + 1u);
    EXPECT_EQ(written[0], "\rkestrova: 0 of 100 companies\x1b[K");
    EXPECT_EQ(written[1], "\rkestrova: 10 of 100 companies\x1b[K");
    EXPECT_EQ(written[10], "\rkestrova: 100 of 100 companie\x1b[K");  // cut short of the last column
    EXPECT_EQ(written[11], "\r\x1b[K");
    EXPECT_EQ(written[12], "\rkestrova: writing 2 data file\x1b[K");
    EXPECT_EQ(written[13], "\r\x1b[K");
  }
}
