/*
 * Feeds terminal bytes to the key decoder and compares the key presses that come out, covering
 * plain characters, UTF-8, escape sequences and the timing that tells a lone Esc from a prefix.
 * Bytes go in one at a time, a quiet spell settles what is unfinished, and finished keys are taken
 * from the decoder in order. Most tests go through one helper that does this burst by burst; the
 * timing and matched-key tests drive the decoder directly. The last test checks the table that
 * ties terminfo capability names to keys.
 */
#include "screen/key_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Each burst is fed at once and followed by a quiet spell, as the terminal
// delivers what one key press sends.
std::vector<KeyPress> Decode(const std::vector<std::string>& bursts) {
  // One decoder serves all bursts, so state left over from one burst would show up in the keys of
  // the next.
  KeyDecoder decoder;
  std::vector<KeyPress> keys;
  for (const std::string& burst : bursts) {
    for (char c : burst) decoder.FeedByte(static_cast<std::uint8_t>(c));
    // This call separates the bursts: {"\x1b", "a"} gives Esc and then 'a', while the same two
    // bytes in one burst are an Alt combination and give nothing.
    decoder.Quiet(KeyDecoder::QuietMs);
    while (std::optional<KeyPress> key = decoder.Take()) keys.push_back(*key);
  }
  EXPECT_FALSE(decoder.Pending()) << "a quiet spell must settle everything";
  return keys;
}

// Lets a table row mix characters, numbers and Key constants, each converted to a KeyPress.
std::vector<KeyPress> Keys(std::initializer_list<KeyPress> keys) { return keys; }

}  // namespace

TEST(KeyDecoderTest, DecodesCharactersAndDropsWhatIsNotAKey) {
  struct Case {
    const char* name;
    std::vector<std::string> bursts;
    std::vector<KeyPress> want;
  };
  // Some literals are split in two because a hex escape takes in every hex digit after it: "\x1ba"
  // would be one escape, not ESC and 'a'. The NUL row needs the s suffix, as a plain C string
  // would end at the NUL. In the row with 0x9b inside a character, taking that byte for a CSI
  // would turn the 'A' after it into Up.
  const Case cases[] = {
      {"printable ASCII as itself", {"aZ~ 1"}, Keys({'a', 'Z', '~', ' ', '1'})},
      {"CR and LF are Enter", {"\r", "\n"}, Keys({Key::Enter, Key::Enter})},
      {"DEL and BS are Backspace", {"\x7f", "\b"}, Keys({Key::Backspace, Key::Backspace})},
      {"other control codes as themselves", {"\t\x01\x1a"}, Keys({9, 1, 26})},
      {"Ctrl-C is Ctrl-Break", {"\x03"}, Keys({Key::CtrlBreak})},
      {"NUL is dropped, not an extended key", {"\0a"s}, Keys({'a'})},
      {"lone Esc after a quiet spell", {"\x1b"}, Keys({Key::Esc})},
      {"Esc then a later key", {"\x1b", "a"}, Keys({Key::Esc, 'a'})},
      {"two lone Escs", {"\x1b", "\x1b"}, Keys({Key::Esc, Key::Esc})},
      {"Esc Esc at once: the first is an Alt prefix", {"\x1b\x1b"}, Keys({Key::Esc})},
      {"Alt and a letter is dropped whole",
       {"\x1b"
        "a",
        "b"},
       Keys({'b'})},
      {"Alt and Backspace is dropped whole",
       {"\x1b\x7f"
        "b"},
       Keys({'b'})},
      {"Esc and a control code: the code stays", {"\x1b\r"}, Keys({Key::Enter})},
      {"UTF-8 characters are dropped whole",
       {"a\xc3\xa9"
        "b\xe2\x82\xac\xf0\x9f\x98\x80"
        "c"},
       Keys({'a', 'b', 'c'})},
      {"a continuation byte like 8-bit CSI stays inside its character",
       {"\xe2\x80\x9b"
        "A"},
       Keys({'A'})},
      {"broken UTF-8 gives back the next ASCII", {"\xc3x\xa9y"}, Keys({'x', 'y'})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.bursts), c.want);
  }
}

TEST(KeyDecoderTest, KnowsTheCommonSequencesAndDropsTheRestWhole) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<KeyPress> want;
  };
  // The trailing x in many rows shows where a sequence ends: if the decoder stopped too early,
  // sequence bytes would appear before x, and if too late, x would be swallowed. The Linux console
  // form needs its own rule, because the second '[' would otherwise be a final byte and the letter
  // after it would come out as text. There A stands for F1, so E is F1 + 4.
  const Case cases[] = {
      {"CSI cursor key", "\x1b[A", Keys({Key::Up})},
      {"SS3 cursor key", "\x1bOD", Keys({Key::Left})},
      {"CSI 1 ; is the same key", "\x1b[1C", Keys({Key::Right})},
      {"Home and End, xterm", "\x1b[H\x1b[F", Keys({Key::Home, Key::End})},
      {"Home and End, VT220", "\x1b[1~\x1b[4~", Keys({Key::Home, Key::End})},
      {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", Keys({Key::Ins, Key::Del, Key::PgUp, Key::PgDn})},
      {"Ctrl+Del, xterm", "\x1b[3;5~", Keys({Key::CtrlDel})},
      {"Ctrl+Del, rxvt", "\x1b[3^", Keys({Key::CtrlDel})},
      {"F7", "\x1b[18~", Keys({Key::F7})},
      {"F1 and F10", "\x1bOP\x1b[21~", Keys({Ext(Scan::F1), Ext(Scan::F10)})},
      {"F5 on the Linux console", "\x1b[[E", Keys({Ext(Scan::F1 + 4)})},
      {"keypad Enter", "\x1bOM", Keys({Key::Enter})},
      {"8-bit SS3", "\x8fP", Keys({Ext(Scan::F1)})},
      {"modified cursor key", "\x1b[1;5Ax", Keys({'x'})},
      {"device attributes reply", "\x1b[?1;2cx", Keys({'x'})},
      {"intermediate byte", "\x1b[1 qx", Keys({'x'})},
      {"too many parameters", "\x1b[1;2;3;4;5;6;7;8;9~x", Keys({'x'})},
      {"Linux form with an unknown letter", "\x1b[[Zx", Keys({'x'})},
      {"ESC and intermediates", "\x1b(Bx", Keys({'x'})},
      {"OSC ended by BEL", "\x1b]0;title\x07x", Keys({'x'})},
      {"OSC ended by ST", "\x1b]0;title\x1b\\x", Keys({'x'})},
      {"DCS ended by ST", "\x1bPq#0;2\x1b\\x", Keys({'x'})},
      {"8-bit CSI",
       "\x9b"
       "5Ax",
       Keys({'x'})},
      {"DEL inside a sequence is ignored",
       "\x1b[\x7f"
       "A",
       Keys({Key::Up})},
      {"ESC breaks off a sequence and starts its own", "\x1b[12\x1b[B", Keys({Key::Down})},
      {"a control code breaks one off and is a key", "\x1b[12\x03", Keys({Key::CtrlBreak})},
      {"Ctrl-C gets out of a string", "\x1b]abc\x03", Keys({Key::CtrlBreak})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole row is a single burst, so no quiet spell can help to end a sequence; its own bytes
    // must do it.
    EXPECT_EQ(Decode({c.bytes}), c.want);
  }
}

TEST(KeyDecoderTest, QuietSettlesOnlyAfterTheWholeSpell) {
  // An unfinished sequence is dropped after the quiet spell, and the next
  // key is itself again; a shorter gap still belongs to the sequence.
  EXPECT_EQ(Decode({"\x1b[12", "x"}), Keys({'x'}));
  // Without the quiet spell, x would be read as the final byte of the SS3 sequence and be lost.
  EXPECT_EQ(Decode({"\x1bO", "x"}), Keys({'x'}));
  // A string has no final byte of its own kind, so with no terminator only the quiet spell gets
  // the decoder out of it.
  EXPECT_EQ(Decode({"\x1b]unterminated", "x"}), Keys({'x'}));

  KeyDecoder decoder;
  decoder.FeedByte(0x1b);
  // One millisecond short of the spell, so the ESC must still be waiting and the next two bytes
  // complete it as Down rather than giving Esc, '[' and 'B'.
  decoder.Quiet(KeyDecoder::QuietMs - 1);
  EXPECT_TRUE(decoder.Pending());
  decoder.FeedByte('[');
  decoder.FeedByte('B');
  EXPECT_EQ(decoder.Take(), Key::Down);
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoderTest, TheWaitForALoneEscComesFromEscdelay) {
  struct Case {
    const char* escDelay;
    int wantMs;
  };
  // The value counts only if the whole text is a number from 0 to 60000. Everything else falls
  // back to 25: unset, empty, signed, with a blank or unit, or too large for an integer, which
  // must not wrap into range.
  const Case cases[] = {
      {nullptr, 25}, {"", 25},   {"0", 0},     {"300", 300}, {"60000", 60000},
      {"60001", 25}, {"-5", 25}, {"12ms", 25}, {" 100", 25}, {"99999999999999999999", 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escDelay == nullptr ? "unset" : c.escDelay);
    EXPECT_EQ(EscapeWaitMs(c.escDelay), c.wantMs);
  }

  for (const int waitMs : {0, 300}) {  // a lone Esc acts after this wait, and no sooner
    SCOPED_TRACE(waitMs);
    KeyDecoder decoder(waitMs);
    decoder.FeedByte(0x1b);
    // A wait of 0 has no shorter gap to try; there Quiet(0) alone must release the Esc.
    if (waitMs > 0) {
      decoder.Quiet(waitMs - 1);
      EXPECT_TRUE(decoder.Pending());
    }
    decoder.Quiet(waitMs);
    EXPECT_EQ(decoder.Take(), Key::Esc);
    EXPECT_FALSE(decoder.Pending());
  }
}

TEST(KeyDecoderTest, AMatchedKeyEndsWhatIsPending) {
  KeyDecoder decoder;
  decoder.FeedByte(0x1b);  // Alt and a key the library matched: the prefix goes
  // The key arrives already decoded, without its bytes, so the waiting ESC must be discarded here
  // and not come out as a separate Esc.
  decoder.FeedKey(Key::Up);
  EXPECT_EQ(decoder.Take(), Key::Up);
  EXPECT_EQ(decoder.Take(), std::nullopt);

  for (char c : "\x1b[1"s) decoder.FeedByte(static_cast<std::uint8_t>(c));
  decoder.FeedKey(std::nullopt);  // an ignored key is still a whole key
  EXPECT_FALSE(decoder.Pending());
  // Had "\x1b[1" survived, this byte would complete it as Up; a plain 'A' proves that it was
  // cleared.
  decoder.FeedByte('A');
  EXPECT_EQ(decoder.Take(), KeyPress('A'));
}

// Whatever a sequence holds, it yields at most its own key, never its bytes,
// and the decoder is ready for the next key at once.
TEST(KeyDecoderTest, NoSequenceLeaksItsBytes) {
  struct Form {
    const char* intro;
    std::vector<std::string> params;
  };
  const std::vector<std::string> params = {"", "1", "1;5", "?25", "3;5", "12345678", ";;"};
  // The last two forms take no parameters, since a digit straight after them would already be
  // their final byte. With 3 forms of 7 parameter strings, 2 of one, and 79 final bytes, the loops
  // try 23 * 79 = 1817 inputs.
  const Form forms[] = {{"\x1b[", params}, {"\x1bO", params}, {"\x9b", params}, {"\x1b", {""}}, {"\x1b(", {""}}};
  for (const Form& form : forms)
    for (const std::string& param : form.params)
      for (int final = 0x30; final < 0x7F; ++final) {
        const std::string bytes = form.intro + param + static_cast<char>(final);
        SCOPED_TRACE(testing::PrintToString(bytes));
        // Some of these bytes, such as a digit after CSI, do not finish the sequence. The CR must
        // then break it off and still count as Enter.
        std::vector<KeyPress> keys = Decode({bytes + "\r"});
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys.back(), Key::Enter);  // the marker after it
        // The marker goes first, because keypad Enter, "\x1bOM", yields an Enter of its own that
        // must be counted separately.
        keys.pop_back();
        EXPECT_LE(keys.size(), 1u);
        // Extended keys have Code 0, so any other code than Enter's would be a byte of the
        // sequence passed on as a character.
        for (const KeyPress& k : keys) EXPECT_TRUE(k.Code == 0 || k == Key::Enter) << int(k.Code);
      }
}

TEST(KeyDecoderTest, ArbitraryInputNeverLeavesItStuck) {
  const char alphabet[] = "\x1b[O]P;1~A\x07\\\x9b\x90\xc3\xa9\x7f\x03";
  // A fixed seed makes each run feed the same bytes, so a failure can be repeated.
  std::uint32_t seed = 12345;
  KeyDecoder decoder;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // The upper bits are used because the low bits of such a generator repeat after short periods.
    // The - 1 leaves out the literal's closing NUL.
    decoder.FeedByte(static_cast<std::uint8_t>(alphabet[(seed >> 16) % (sizeof alphabet - 1)]));
    // About one byte in 50 is followed by a quiet spell, some 400 in the run, so settling happens
    // in many different states.
    if ((seed >> 8) % 50 == 0) decoder.Quiet(KeyDecoder::QuietMs);
  }
  decoder.Quiet(KeyDecoder::QuietMs);
  EXPECT_FALSE(decoder.Pending());
  // Earlier keys must be taken out first, or the Take below would return one of them instead of
  // the q.
  while (decoder.Take()) {
  }
  decoder.FeedByte('q');
  EXPECT_EQ(decoder.Take(), KeyPress('q'));
}

TEST(KeyDecoderTest, BindsTheTerminfoKeysWeUse) {
  struct Case {
    const char* capability;
    KeyPress want;
  };
  const Case cases[] = {
      {"kcuu1", Key::Up},      {"kcud1", Key::Down}, {"kcub1", Key::Left}, {"kcuf1", Key::Right}, {"khome", Key::Home},
      {"kend", Key::End},      {"kpp", Key::PgUp},   {"knp", Key::PgDn},   {"kich1", Key::Ins},   {"kdch1", Key::Del},
      {"kDC5", Key::CtrlDel},  {"kf7", Key::F7},     {"kf1", Ext(59)},     {"kf10", Ext(68)},     {"kent", Key::Enter},
      {"kbs", Key::Backspace}, {"ka1", Key::Home},   {"ka3", Key::PgUp},   {"kc1", Key::End},     {"kc3", Key::PgDn},
  };
  // Compares the text, not the pointers. A name the table lacks gives nullopt, which equals no
  // wanted key, so a missing binding fails the first loop.
  const auto find = [](const char* capability) -> std::optional<KeyPress> {
    for (const KeyBinding& b : KeyBindings())
      if (std::strcmp(b.Capability, capability) == 0) return b.Key;
    return std::nullopt;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capability);
    EXPECT_EQ(find(c.capability), c.want);
  }
  // Shifted and Alt forms are read whole and ignored, never taken for the plain key.
  for (const char* ignored : {"kDC", "kDC3", "kLFT", "kRIT5", "kHOM", "kf13", "kb2"}) {
    SCOPED_TRACE(ignored);
    EXPECT_EQ(find(ignored), std::nullopt);
  }
  std::set<std::string> names;
  // insert reports false for a name already seen. Duplicates matter because the lookup above stops
  // at the first match and would hide a second, different binding.
  for (const KeyBinding& b : KeyBindings()) EXPECT_TRUE(names.insert(b.Capability).second) << b.Capability;
}
