/*
 * Runs the kit's text input fields. A handle table holds the fields, each keeping its text as a
 * vector of UTF-8 characters with a cursor index. One shared record holds the active field and the
 * input method's composition. Input arrives lazily: every state, string or draw call first runs
 * Collect, which drains the backend's text events into the active field only. Text is filtered as
 * it is typed and converted to Shift-JIS only when handed out or drawn. Activating a field starts
 * the backend's text input, and deactivating stops it.
 */
#include "platform/kit_text_input.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/handles.h"
#include "platform/kit_draw.h"
#include "platform/kit_text.h"
#include "platform/sjis.h"
#include "platform/fresh_state.h"

namespace koru::platform {
namespace {

// Kit key numbers of the editing keys.
enum EditKey {
  kEsc = 1,
  kBackspace = 14,
  kEnter = 28,
  kPadEnter = 156,
  kHome = 199,
  kLeft = 203,
  kRight = 205,
  kEnd = 207,
  kDelete = 211,
};

constexpr uint32_t kTextColour = 0xFFFFFF;

struct TextInput {
  // maxChars counts characters, not bytes.
  int maxChars = 0;
  bool cancelValid = false;
  bool singleByteOnly = false;
  bool numbersOnly = false;
  bool doubleByteOnly = false;
  std::vector<std::string> chars;  // one UTF-8 character each
  int cursor = 0;                  // 0 .. chars.size()
  // 0 while typing, 1 after Enter, 2 after a cancel. Once it is nonzero, Collect applies no more
  // events to the field.
  int state = 0;
};

struct TextInputs {
  HandleTable<TextInput> table;
  int active = -1;
  std::string composition;  // UTF-8
  int compositionCursor = 0;
  // The last rectangle sent to the backend. All -1 means none has been sent, so the next draw
  // sends one.
  std::array<int, 4> imeRect = {-1, -1, -1, -1};
};

TextInputs& Inputs() {
  static TextInputs inputs;
  return inputs;
}
KORU_KIT_STATE(KitTextInputs, Inputs());

// The UTF-8 text split into its characters; a byte that starts no valid
// sequence is a character of its own (it has no Shift-JIS form).
std::vector<std::string> SplitCharacters(const std::string& utf8) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // Leads from 0x80 to 0xC1 begin no sequence, so they give 0 and become single characters. For
    // example, "a\xC3\xA9" splits into "a" and the two-byte "é".
    std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // A sequence cut short by the end of the text also becomes a single byte.
    if (n == 0 || lead >= 0xF5 || i + n > utf8.size()) n = 1;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) {
        n = 1;
        break;
      }
    }
    out.push_back(utf8.substr(i, n));
    i += n;
  }
  return out;
}

std::optional<std::string> SjisOf(const std::string& character) { return Utf8ToSjis(character); }

bool Accepts(const TextInput& in, const std::string& character) {
  // With numbersOnly set, only one ASCII digit passes. A digit must still meet any byte-count
  // filter below it.
  if (in.numbersOnly && !(character.size() == 1 && character[0] >= '0' && character[0] <= '9')) return false;
  if (!in.singleByteOnly && !in.doubleByteOnly) return true;
  const std::optional<std::string> sjis = SjisOf(character);
  if (!sjis) return false;
  // Characters with no Shift-JIS form are refused only when a byte-count filter is set.
  return in.singleByteOnly ? sjis->size() == 1 : sjis->size() == 2;
}

void Type(TextInput& in, const std::string& utf8) {
  for (const std::string& c : SplitCharacters(utf8)) {
    // Line breaks are dropped. Characters beyond maxChars are refused one by one without touching
    // those already held.
    if (c[0] == '\r' || c[0] == '\n' || static_cast<int>(in.chars.size()) >= in.maxChars || !Accepts(in, c)) continue;
    // Each character is inserted at the cursor and the cursor moves past it, so pasted text keeps
    // its order.
    in.chars.insert(in.chars.begin() + in.cursor, c);
    ++in.cursor;
  }
}

void PressKey(TextInput& in, int key) {
  const int size = static_cast<int>(in.chars.size());
  switch (key) {
    case kBackspace:
      // The cursor steps back first, and the character it now points at is erased.
      if (in.cursor > 0) in.chars.erase(in.chars.begin() + --in.cursor);
      break;
    case kDelete:
      if (in.cursor < size) in.chars.erase(in.chars.begin() + in.cursor);
      break;
    case kLeft: in.cursor = std::max(0, in.cursor - 1); break;
    case kRight: in.cursor = std::min(size, in.cursor + 1); break;
    case kHome: in.cursor = 0; break;
    case kEnd: in.cursor = size; break;
    case kEnter:
    case kPadEnter: in.state = 1; break;
    case kEsc:
      // Esc changes nothing in a field that does not allow cancelling.
      if (in.cancelValid) in.state = 2;
      break;
    default: break;
  }
}

// Applies what the window reported to the active field.
void Collect() {
  TextInputs& s = Inputs();
  if (s.active < 0) return;
  // The events are drained even when the field has ended, so they are discarded rather than held
  // for later.
  for (const TextInputEvent& e : CurrentBackend().TakeTextInput()) {
    // The field is fetched again for each event.
    TextInput* in = s.table.Get(s.active);
    if (!in || in->state != 0) continue;
    switch (e.kind) {
      case TextInputEvent::Kind::Text:
        Type(*in, e.utf8);
        // A committed text ends the composition, so keys edit the line again.
        s.composition.clear();
        break;
      case TextInputEvent::Kind::Composition:
        s.composition = e.utf8;
        s.compositionCursor = e.value;
        break;
      case TextInputEvent::Kind::Key:
        // While the input method composes, Enter, Esc and the arrows are its own.
        if (s.composition.empty()) PressKey(*in, e.value);
        break;
    }
  }
}

void Deactivate() {
  TextInputs& s = Inputs();
  if (s.active < 0) return;
  s.active = -1;
  s.composition.clear();
  // Resetting the rectangle makes the next KitDrawImeText send its position again.
  s.imeRect = {-1, -1, -1, -1};
  CurrentBackend().StopTextInput();
}

// The characters as they are drawn: "?" for one without a Shift-JIS form.
std::string Drawable(const std::vector<std::string>& chars, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count && i < chars.size(); ++i) out += SjisOf(chars[i]).value_or("?");
  return out;
}

// Text with its cursor (a 1-pixel bar before character `cursor`).
void DrawLine(int x, int y, const std::vector<std::string>& chars, int cursor) {
  const std::string all = Drawable(chars, chars.size());
  KitDrawText(x, y, all, kTextColour);
  // The cursor's x is the measured width of the characters before it, which matches where
  // KitDrawText puts the next one.
  const int cx = x + KitMeasureText(Drawable(chars, static_cast<std::size_t>(std::max(cursor, 0))));
  KitDrawBox(cx, y, cx + 1, y + KitGetDefaultFontSize(), kTextColour, 1);
}

}  // namespace

int KitCreateTextInput(int maxChars, int cancelValid, int singleByteOnly, int numbersOnly, int doubleByteOnly,
                       int) {
  // `multiline` is not read, so every field ends at Enter.
  if (maxChars < 1 || maxChars > 255) return -1;
  auto in = std::make_unique<TextInput>();
  in->maxChars = maxChars;
  in->cancelValid = cancelValid != 0;
  in->singleByteOnly = singleByteOnly != 0;
  in->numbersOnly = numbersOnly != 0;
  in->doubleByteOnly = doubleByteOnly != 0;
  return Inputs().table.Add(std::move(in));
}

int KitActivateTextInput(int handle) {
  TextInputs& s = Inputs();
  if (handle == -1) {
    Deactivate();
    return 0;
  }
  if (!s.table.Get(handle)) return -1;
  // The active field is kept as it is, so the backend's text input is not restarted.
  if (s.active == handle) return 0;
  Deactivate();
  s.active = handle;
  CurrentBackend().StartTextInput();
  return 0;
}

int KitGetTextInputState(int handle) {
  Collect();
  const TextInput* in = Inputs().table.Get(handle);
  return in ? in->state : -1;
}

int KitGetTextInputString(int handle, std::string* sjis) {
  Collect();
  if (sjis) sjis->clear();
  const TextInput* in = Inputs().table.Get(handle);
  if (!in) return -1;
  std::string utf8;
  for (const std::string& c : in->chars) utf8 += c;
  // The whole text is converted at once, so a single character with no Shift-JIS form makes the
  // call fail.
  const std::optional<std::string> converted = Utf8ToSjis(utf8);
  if (!converted) return -1;
  if (sjis) *sjis = *converted;
  return 0;
}

int KitSetTextInputString(int handle, std::string_view sjis) {
  TextInput* in = Inputs().table.Get(handle);
  const std::optional<std::string> utf8 = SjisToUtf8(sjis);
  // Both a bad handle and text that does not convert return -1 before the field changes.
  if (!in || !utf8) return -1;
  in->chars.clear();
  in->cursor = 0;
  // Typing the text applies the field's filters and maxChars, and leaves the cursor after the last
  // character accepted. The state is not reset.
  Type(*in, *utf8);
  return 0;
}

int KitDrawTextInput(int x, int y, int handle) {
  Collect();
  const TextInput* in = Inputs().table.Get(handle);
  if (!in) return -1;
  DrawLine(x, y, in->chars, in->cursor);
  return 0;
}

int KitDrawImeText(int x, int y) {
  Collect();
  TextInputs& s = Inputs();
  if (s.active < 0) return 0;
  const std::vector<std::string> chars = SplitCharacters(s.composition);
  const int size = KitGetDefaultFontSize();
  const int width = KitMeasureText(Drawable(chars, chars.size()));
  // The width is at least one em, so even an empty composition gives the candidate list a place.
  const std::array<int, 4> rect = {x, y, std::max(width, size), size};
  // The backend is told only when the rectangle changes.
  if (rect != s.imeRect) {
    s.imeRect = rect;
    CurrentBackend().SetTextInputRect(rect[0], rect[1], rect[2], rect[3]);
  }
  if (chars.empty()) return 0;
  DrawLine(x, y, chars, std::clamp(s.compositionCursor, 0, static_cast<int>(chars.size())));
  // A one-pixel underline just below the composition.
  KitDrawBox(x, y + size, x + width, y + size + 1, kTextColour, 1);
  return 0;
}

int KitDeleteTextInput(int handle) {
  TextInputs& s = Inputs();
  // The field is removed first. Only a removal that succeeded stops text input.
  if (s.table.Remove(handle) != 0) return -1;
  if (s.active == handle) Deactivate();
  return 0;
}

int KitDeleteAllTextInputs() {
  Deactivate();
  Inputs().table.Clear();
  return 0;
}

}  // namespace koru::platform
