#include "app/dialogue.h"

#include <array>
#include <string_view>

#include "app/form.h"
#include "editor/line_editor.h"
#include "errors/endings.h"

namespace quimbrel {
namespace {

// One keystroke, upper-cased. Keys without a character give 0, which is
// neither answer, so the prompt is simply asked again.
char readAnswer(Keyboard& keyboard) {
  const std::optional<Key> key = keyboard.waitKey();
  if (!key) throw QuietEnding{};
  return toUpperAscii(static_cast<char>(characterOf(*key)));
}

constexpr std::array<std::string_view, std::tuple_size_v<AddressBlock>> linePrompts = {
    "#1 -----> ", "#2 -----> ", "#3 -----> ", "#4 -----> ", "#5 -----> "};

DialogueState enterAddress(Dialogue& d) {
  drawAddressFields(d.console);
  d.console.setColours(blackOnGrey);
  for (int k = 1; k <= 5; ++k) {
    placeAt(d.console, firstAddressRow - 1 + k, promptColumn);
    const std::size_t line = static_cast<std::size_t>(k - 1);
    readLine(d.console, d.keyboard, linePrompts[line], enterLineStep(k), d.address[line]);
  }
  return DialogueState::ConfirmPrint;
}

DialogueState confirmPrint(Dialogue& d) {
  writeLineAt(d.console, confirmRow, confirmColumn, "OK to Print Y/N");
  switch (readAnswer(d.keyboard)) {
    case 'N': return DialogueState::EnterAddress;
    case 'Y': return DialogueState::Printing;
    default: return DialogueState::ConfirmPrint;
  }
}

DialogueState printing(Dialogue& d) {
  // The form stays in view while the printer takes the job.
  d.display.present();
  d.job.print(d.address, d.printer);
  d.console.clear();
  return DialogueState::AskAnother;
}

DialogueState askAnother(Dialogue& d) {
  d.console.setColours(greyOnBlack);
  writeLineAt(d.console, anotherRow, anotherColumn, "Another Envelope Y/N");
  switch (readAnswer(d.keyboard)) {
    case 'Y': return DialogueState::DrawForm;
    case 'N': return DialogueState::Finished;
    default: return DialogueState::AskAnother;
  }
}

}  // namespace

DialogueState runState(Dialogue& d, DialogueState state) {
  switch (state) {
    case DialogueState::DrawForm: drawForm(d.console); return DialogueState::EnterAddress;
    case DialogueState::EnterAddress: return enterAddress(d);
    case DialogueState::ConfirmPrint: return confirmPrint(d);
    case DialogueState::Printing: return printing(d);
    case DialogueState::AskAnother: return askAnother(d);
    case DialogueState::Finished: break;
  }
  return DialogueState::Finished;
}

void runDialogue(Dialogue& dialogue) {
  DialogueState state = DialogueState::DrawForm;
  while (state != DialogueState::Finished) state = runState(dialogue, state);
  // Finished: the screen is left black and empty.
  dialogue.console.clear();
}

}  // namespace quimbrel
