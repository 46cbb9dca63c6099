/*
 * Packs an alert's texts and present buttons into an AlertView, hands it to the installed UI
 * driver and returns the place, 1 to 3, of the chosen button.
 */
#include <vector>

#include "dg/DGCalls.h"
#include "kvplatform/UiDriver.h"

namespace kvplatform::dg {
namespace {

// Keeps a text that was not given (null) apart from one that is empty.
std::optional<std::string> TextOf(const char* text)
{
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

} // namespace

// The driver sees the present buttons only; its choice is turned back into the
// button's place among the three.
int16_t Alert(int16_t kind, const char* title, const char* largeText, const char* smallText,
              const char* button1, const char* button2, const char* button3)
{
    KV::AlertView alert;
    alert.kind = kind;
    alert.title = TextOf(title);
    alert.largeText = TextOf(largeText);
    alert.smallText = TextOf(smallText);
    std::vector<int16_t> places;
    const char* const buttons[] = {button1, button2, button3};
    for (int16_t i = 0; i < 3; ++i)
        if (buttons[i] != nullptr) {
            alert.buttons.emplace_back(buttons[i]);
            // With button2 null, places holds {1, 3}, so the driver's answer 2 returns 3.
            places.push_back(int16_t(i + 1));
        }

    KV::UiDriver* driver = KV::GetUiDriver();
    if (driver == nullptr)
        return 1;
    const int16_t chosen = driver->ShowAlert(alert);
    if (chosen >= 1 && size_t(chosen) <= places.size())
        return places[size_t(chosen - 1)];
    // An answer outside the list counts as the first present button.
    return places.empty() ? int16_t(1) : places[0];
}

} // namespace kvplatform::dg
