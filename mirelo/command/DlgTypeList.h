// Dialog 32501, "Komponenten-Typ auswählen": the user picks the container type of the
// new component from the catalogue, then its file location (AskComponentLocation).
#pragma once

#include <cstdint>

#include "command/DialogBase.h"
#include "kvplatform/IO.h"

class CCollMacroManager;

class CDlgTypeList : public CDialogBase {
public:
    static constexpr int16_t kDialogId = 32501;
    enum Item : int16_t { kSelectButton = 1, kCancelButton = 2, kLabel = 3, kTypePopup = 4, kSeparator = 5 };

    explicit CDlgTypeList(CCollMacroManager* catalogue);
    ~CDlgTypeList() override = default;

    int16_t HandleMessage(int16_t message, int16_t dialogId, int16_t item, void* messageData) override;

    int32_t GetSelectedIndex() const { return selectedIndex; }
    IO::Location& GetLocation() { return location; }

    // Asks the host for the component's file location, proposing `defaultName`, until
    // the user chooses a usable one (true) or cancels (false).
    bool AskComponentLocation(const char* defaultName);

    CCollMacroManager* manager;   // not owned
    int32_t selectedIndex = 0;    // catalogue index of the chosen type, after result 1
    IO::Location location;        // the chosen location, after AskComponentLocation

private:
    void FillTypePopup();
};
