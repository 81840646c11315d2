// The kit's text input fields: the edit buffer driven by the window's typed
// text, input-method compositions and keys, on the headless backend and on SDL
// (its offscreen video driver).
#include "platform/kit_text_input.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/kit_window.h"
#include "platform/sjis.h"
#include "support/sdl_offscreen.h"

namespace koru::platform {
namespace {

using Kind = ScriptedEvent::Kind;

// Key codes the fields act on; Key() sends each one as a scripted key down followed by a key up.
constexpr int kEsc = 1, kBackspace = 14, kEnter = 28, kHome = 199, kLeft = 203, kRight = 205, kEnd = 207,
              kDelete = 211;

// The expected texts are written in UTF-8 and turned into the Shift-JIS bytes that
// KitGetTextInputString hands back, so they can be compared.
std::string Sjis(const std::string& utf8) { return Utf8ToSjis(utf8).value(); }

class TextInputTest : public ::testing::Test {
 protected:
  // Resetting the kit first keeps handles and the active field from carrying over between tests.
  // The display mode is set before KitInitialize.
  void SetUp() override {
    ResetKit();
    backend_ = &UseHeadlessBackend();
    KitSetDisplayMode(160, 120, 32, 60);
    KitInitialize();
  }
  void Text(const std::string& utf8) { Queue({0, Kind::Text, 0, 0, utf8}); }
  // A composition carries its cursor in the event's first number field; committed text uses none.
  void Compose(const std::string& utf8, int cursor) { Queue({0, Kind::Composition, cursor, 0, utf8}); }
  void Key(int code) {
    Queue({0, Kind::KeyDown, code, 0});
    Queue({0, Kind::KeyUp, code, 0});
  }
  // The event is stamped with the present count it is queued at, so the headless backend delivers
  // it on this pump rather than after a later present. It is pumped at once so each step reaches
  // the field before the test reads it.
  void Queue(ScriptedEvent e) {
    e.atPresent = backend_->PresentCount();
    backend_->Queue(e);
    KitPumpMessages();
  }
  // Expects the read to succeed, so a spoiled text fails the test that called this; on failure it
  // returns the empty string.
  std::string Typed(int handle) {
    std::string s;
    EXPECT_EQ(KitGetTextInputString(handle, &s), 0);
    return s;
  }

  // Points at the headless backend that UseHeadlessBackend returns; the fixture does not own it.
  HeadlessBackend* backend_ = nullptr;
};

TEST_F(TextInputTest, TheEditKeysWorkOnTheLineAtItsCursor) {
  // A field of 12 characters that Esc may cancel, taking every kind of character.
  const int h = KitCreateTextInput(12, 1, 0, 0, 0, 0);
  ASSERT_GT(h, 0);
  // The field is not active yet, so this text is dropped.
  Text("abc");  // not active yet: the window sends nothing
  ASSERT_EQ(KitActivateTextInput(h), 0);
  EXPECT_TRUE(backend_->TextInputOn());
  EXPECT_EQ(Typed(h), "");
  // Text typed at the cursor, then a key.
  const struct {
    const char* text;
    int key;
    const char* after;
  } steps[] = {
      {"灯台", kHome, "灯台"},   {"岬の", kRight, "岬の灯台"}, {"", kDelete, "岬の灯"}, {"", kLeft, "岬の灯"},
      {"", kBackspace, "岬灯"}, {"", kEnd, "岬灯"},           {"守", kBackspace, "岬灯"},
  };
  for (const auto& s : steps) {
    if (*s.text) Text(s.text);
    Key(s.key);
    EXPECT_EQ(Typed(h), Sjis(s.after)) << s.text << " then key " << s.key;
  }
  // The state is 0 while editing, 1 once Enter ends the line, and 2 when Esc cancels it.
  EXPECT_EQ(KitGetTextInputState(h), 0);
  Key(kEnter);
  EXPECT_EQ(KitGetTextInputState(h), 1);
  Text("x");  // an ended line takes nothing more
  EXPECT_EQ(Typed(h), Sjis("岬灯"));
}

TEST_F(TextInputTest, TheLineHoldsTwelveCharactersOfAnyWidth) {
  const int h = KitCreateTextInput(12, 1, 0, 0, 0, 0);
  KitActivateTextInput(h);
  // Fifteen characters are typed and only the first twelve are kept, whatever their byte width.
  Text("あいうえおかきくけこさしすせそ");
  EXPECT_EQ(Typed(h), Sjis("あいうえおかきくけこさし"));
  Key(kHome);
  Text("x");
  EXPECT_EQ(Typed(h), Sjis("あいうえおかきくけこさし")) << "nothing goes in at the front either";
}

TEST_F(TextInputTest, EscCancelsOnlyWhenTheFieldAllowsIt) {
  // A second argument of 0 makes a field that Esc cannot cancel.
  const int fixed = KitCreateTextInput(12, 0, 0, 0, 0, 0);
  KitActivateTextInput(fixed);
  Key(kEsc);
  EXPECT_EQ(KitGetTextInputState(fixed), 0);
  const int cancellable = KitCreateTextInput(12, 1, 0, 0, 0, 0);
  KitActivateTextInput(cancellable);
  Key(kEsc);
  EXPECT_EQ(KitGetTextInputState(cancellable), 2);
  EXPECT_EQ(KitGetTextInputState(fixed), 0) << "keys reach the active field only";
}

TEST_F(TextInputTest, WhileTheInputMethodComposesItsKeysAreItsOwn) {
  const int h = KitCreateTextInput(12, 1, 0, 0, 0, 0);
  KitActivateTextInput(h);
  Text("海");
  // From here until the composition ends, Backspace, Enter and Esc belong to the input method, so
  // neither the text nor the state changes.
  Compose("なぎ", 2);
  Key(kBackspace);
  Key(kEnter);
  Key(kEsc);
  EXPECT_EQ(KitGetTextInputState(h), 0);
  EXPECT_EQ(Typed(h), Sjis("海"));
  // The committed text ends the composition; keys are the field's again.
  Text("渚");
  Key(kBackspace);
  EXPECT_EQ(Typed(h), Sjis("海"));
  Compose("か", 1);
  // An empty composition ends it as well, so the Backspace that follows deletes 海.
  Compose("", 0);  // given up
  Key(kBackspace);
  EXPECT_EQ(Typed(h), "");
}

TEST_F(TextInputTest, CharactersWithoutAShiftJisFormSpoilTheText) {
  const int h = KitCreateTextInput(12, 1, 0, 0, 0, 0);
  KitActivateTextInput(h);
  Text("渚🌊");
  // A failed read still clears the output: "old" becomes "".
  std::string s = "old";
  EXPECT_EQ(KitGetTextInputString(h, &s), -1);
  EXPECT_EQ(s, "");
  // The character without a Shift-JIS form is deleted as one character, leaving the text readable
  // again.
  Key(kBackspace);
  EXPECT_EQ(Typed(h), Sjis("渚"));
  // A byte that starts no UTF-8 character is a character of its own, and spoils it too.
  Text(std::string("\xff", 1));
  EXPECT_EQ(KitGetTextInputString(h, &s), -1);
}

TEST_F(TextInputTest, FieldsCanTakeOneKindOfCharacter) {
  const struct {
    int single, numbers, doubled;
    const char* typed;
    const char* kept;
  } cases[] = {
      {1, 0, 0, "aｱ渚1", "aｱ1"},
      {0, 1, 0, "a1渚2", "12"},
      {0, 0, 1, "aｱ渚1海", "渚海"},
  };
  for (const auto& c : cases) {
    const int h = KitCreateTextInput(12, 1, c.single, c.numbers, c.doubled, 0);
    KitActivateTextInput(h);
    Text(c.typed);
    EXPECT_EQ(Typed(h), Sjis(c.kept)) << c.typed;
  }
}

// A text put into a field stands as if typed: what the field takes, up to its
// length, with the cursor after it; what is typed next goes on from there.
TEST_F(TextInputTest, ATextPutIntoAFieldIsEditedAsTyped) {
  // Three characters, double-byte only. The text that is set replaces the 海 typed before it, and
  // the cursor ends after it, so Backspace removes 守 and 子 takes its place.
  const int h = KitCreateTextInput(3, 1, 0, 0, 1, 0);
  KitActivateTextInput(h);
  Text("海");
  ASSERT_EQ(KitSetTextInputString(h, Sjis("灯a台守")), 0);
  EXPECT_EQ(Typed(h), Sjis("灯台守")) << "a one-byte character the field refuses, and the fourth, are left out";
  Key(kBackspace);
  Text("子");
  EXPECT_EQ(Typed(h), Sjis("灯台子"));
  EXPECT_EQ(KitSetTextInputString(h, ""), 0);
  EXPECT_EQ(Typed(h), "");
  EXPECT_EQ(KitSetTextInputString(h, "\x82"), -1) << "a cut double-byte character is not Shift-JIS";
  EXPECT_EQ(KitSetTextInputString(h + 100, "a"), -1);
}

TEST_F(TextInputTest, DeletingTheActiveFieldStopsTextInput) {
  const int a = KitCreateTextInput(12, 1, 0, 0, 0, 0);
  const int b = KitCreateTextInput(12, 1, 0, 0, 0, 0);
  KitActivateTextInput(a);
  // Deleting an inactive field leaves text input on. Deleting the active one turns it off.
  EXPECT_EQ(KitDeleteTextInput(b), 0);
  EXPECT_TRUE(backend_->TextInputOn());
  EXPECT_EQ(KitGetTextInputState(b), -1);
  EXPECT_EQ(KitDeleteTextInput(a), 0);
  EXPECT_FALSE(backend_->TextInputOn());
  EXPECT_EQ(KitDeleteTextInput(a), -1);
  EXPECT_EQ(KitActivateTextInput(a), -1);
  KitActivateTextInput(KitCreateTextInput(12, 1, 0, 0, 0, 0));
  KitDeleteAllTextInputs();
  EXPECT_FALSE(backend_->TextInputOn());
  EXPECT_EQ(KitCreateTextInput(0, 1, 0, 0, 0, 0), -1);
}

// --- SDL ---

using test::IgnoreDriverAllocations;

class SdlTextInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetKit();
    // The environment is set before the backend is made, so that SDL picks the offscreen video
    // driver and the software renderer.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    SetBackend(MakeSdlBackend());
    WindowOptions options;
    options.width = 320;
    options.height = 240;
    IgnoreDriverAllocations ignore;
    if (!CurrentBackend().Open(options)) GTEST_SKIP() << "no offscreen video driver: " << SDL_GetError();
  }
  void TearDown() override {
    // The fields are deleted while the window is still open. The headless backend and the unset
    // variables keep later tests from running on SDL.
    KitDeleteAllTextInputs();
    {
      IgnoreDriverAllocations ignore;
      CurrentBackend().Close();
    }
    UseHeadlessBackend();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_RENDER_DRIVER");
  }
  void Push(SDL_Event e) {
    IgnoreDriverAllocations ignore;
    SDL_PushEvent(&e);
    // Pumping at once delivers the event to the kit before the test checks anything.
    CurrentBackend().Pump();
  }
  void Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // strlcpy cuts the text to the event's fixed buffer and always ends it with a terminator.
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    Push(e);
  }
  void Key(SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    Push(e);
    e.type = SDL_KEYUP;
    Push(e);
  }
};

TEST_F(SdlTextInputTest, TextInputIsOnOnlyWhileAFieldIsActive) {
  EXPECT_FALSE(SDL_IsTextInputActive()) << "no input method takes the game's keys";
  Text("a");
  const int h = KitCreateTextInput(12, 1, 0, 0, 0, 0);
  KitActivateTextInput(h);
  EXPECT_TRUE(SDL_IsTextInputActive());
  std::string s;
  KitGetTextInputString(h, &s);
  EXPECT_EQ(s, "") << "text typed before the field was active is not its";
  KitDeleteTextInput(h);
  EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(SdlTextInputTest, TypedTextCompositionsAndKeysReachTheField) {
  const int h = KitCreateTextInput(12, 1, 0, 0, 0, 0);
  KitActivateTextInput(h);
  Text("\xe6\xb8\x9a");  // "渚"
  SDL_Event edit{};
  edit.type = SDL_TEXTEDITING;
  SDL_strlcpy(edit.edit.text, "\xe3\x81\xaa", sizeof edit.edit.text);  // "な"
  edit.edit.start = 1;
  Push(edit);
  // The composition from the edit event is still open, so the input method takes this key.
  Key(SDL_SCANCODE_BACKSPACE);  // the input method's
  // A long composition arrives whole, in SDL's extended event (its text is freed by the pump).
  SDL_Event ext{};
  ext.type = SDL_TEXTEDITING_EXT;
  // 36 bytes, more than the fixed 32-byte buffer of SDL_TEXTEDITING holds. That is why it travels
  // through the extended event, on a heap copy.
  ext.editExt.text = SDL_strdup("\xe3\x81\xaa\xe3\x81\x8e\xe3\x81\x95\xe3\x81\xae\xe3\x81\x86\xe3\x81\xbf"
                                "\xe3\x81\xaa\xe3\x81\x8e\xe3\x81\x95\xe3\x81\xae\xe3\x81\x86\xe3\x81\xbf");
  ext.editExt.start = 12;
  Push(ext);
  // The edit event is reused with empty text, which ends the composition.
  edit.edit.text[0] = '\0';
  Push(edit);
  // Left moves the cursor before 渚, so 海 goes in at the front and gives 海渚.
  Key(SDL_SCANCODE_LEFT);
  Text("\xe6\xb5\xb7");  // "海"
  std::string s;
  EXPECT_EQ(KitGetTextInputString(h, &s), 0);
  EXPECT_EQ(s, Sjis("海渚"));
  Key(SDL_SCANCODE_RETURN);
  EXPECT_EQ(KitGetTextInputState(h), 1);
}

}  // namespace
}  // namespace koru::platform
