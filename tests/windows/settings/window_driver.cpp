// Works the settings window a host has opened, as a user would but by messages, through one
// scenario, and photographs every window and state it passes. A failed check ends it with its
// reason; the host's report then shows what reached the device's settings.
// Usage: window_driver <scenario> <screenshot folder>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "remote_controls.h"
#include "screen_photo.h"
#include "window_actions.h"

namespace {

// The identifiers the windows give their controls.
constexpr int kEdtAccessPointCode = 1101;
constexpr int kEdtSubDealerCode = 1102;
constexpr int kBtnUpateConfig = 1110;
constexpr int kPbProress = 1111;
constexpr int kBtnAdditional = 1201;
constexpr int kPcPages = 1202;
constexpr int kLvSettings = 1301;
constexpr int kBtnDefault = 1303;
constexpr int kEdEdit = 1304;
constexpr int kCbEdit = 1305;
constexpr wchar_t kTypedCode[] = L"4242";
constexpr UINT kHungMilliseconds = 5000;
// The menus' selectable items, as the windows make them (the debug logs are off).
const std::vector<std::wstring> kAdditionalMenu = {L"Установить значения по-умолчанию", L"Выполнить тест устройства",
                                                   L"Показать полный список настроек", L"Справка"};
const std::vector<std::wstring> kRowMenu = {L"Редактировать", L"По-умолчанию"};

std::string Utf8(const std::wstring& Text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, Text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size > 0 ? size : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text.c_str(), -1, text.data(), size, nullptr, nullptr);
  text.resize(text.size() - 1);
  return text;
}

void Require(bool Condition, const std::string& What) {
  if (!Condition) throw std::runtime_error(What);
}

HWND Control(HWND Window, int Id, const char* Name) {
  HWND control = Descendant(Window, Id);
  Require(control != nullptr, std::string("no control ") + Name);
  return control;
}

// What a message box said, after it is closed with its OK button.
struct TBox {
  std::wstring Caption;
  std::wstring Text;
};

class TScenario {
 public:
  explicit TScenario(std::wstring Folder) : FFolder(std::move(Folder)) {}

  void Run(const std::wstring& Name) {
    using Step = void (TScenario::*)();
    static const std::map<std::wstring, Step> kScenarios = {
        {L"ok", &TScenario::TourAndAccept},           {L"cancel", &TScenario::TypeAndCancel},
        {L"list-ok", &TScenario::ListEditsAccepted},  {L"list-cancel", &TScenario::ListEditsCancelled},
        {L"list-defaults", &TScenario::ListDefaults}, {L"gateway", &TScenario::GatewayActions},
    };
    const auto scenario = kScenarios.find(Name);
    Require(scenario != kScenarios.end(), "unknown scenario " + Utf8(Name));
    FWindow = WaitForDialog(L"Настройки");
    Require(FWindow != nullptr, "no settings window");
    (this->*scenario->second)();
  }

 private:
  std::wstring PhotoFile(const wchar_t* Name) const { return FFolder + L"\\" + Name + L".png"; }
  void Photo(HWND Window, const wchar_t* Name) { Photograph(Window, PhotoFile(Name)); }
  // The settings window with a pop-up of it (a menu, the help) over it.
  bool PhotoWith(HWND Popup, const wchar_t* Name) {
    RECT area{}, popup{};
    GetWindowRect(FWindow, &area);
    GetWindowRect(Popup, &popup);
    UnionRect(&area, &area, &popup);
    return PhotographArea(area, PhotoFile(Name));
  }

  // The settings window closed by its OK or Cancel button.
  void Close(int Button) {
    Click(Control(FWindow, Button, "OK/Cancel"));
    Require(WaitGone(FWindow), "the settings window stayed open");
  }

  // "Дополнительно", then an item of its menu.
  void MenuCommand(const wchar_t* Caption) {
    Click(Control(FWindow, kBtnAdditional, "Дополнительно"));
    if (!FMenuPhotographed && WaitUntil([] { return OpenMenu() != nullptr; })) {
      FMenuPhotographed = PhotoWith(OpenMenu(), L"additional-menu");
    }
    Require(ChooseFromMenu(Caption, kAdditionalMenu), "no menu item " + Utf8(Caption));
  }

  // The help pop-up after F1 on a control: its text, photographed with the window.
  std::wstring HelpOn(HWND Target, const wchar_t* PhotoName) {
    Require(PressKey(Target, VK_F1), "F1 could not be pressed");
    return ShownHelp(PhotoName);
  }

  // The pop-up after the title bar's help button and a click on the control.
  std::wstring HelpButtonOn(HWND Target) {
    Require(RequestHelpOn(FWindow, Target), "the window took no help request");
    return ShownHelp(nullptr);
  }

  // The text of the help pop-up once it shows, then hidden again.
  std::wstring ShownHelp(const wchar_t* PhotoName) {
    std::wstring text;
    HWND popup = nullptr;
    WaitUntil([&] {
      popup = VisibleWindowOfThread(TOOLTIPS_CLASSW, FWindow);
      text = popup != nullptr ? TooltipText(popup, FWindow) : std::wstring();
      return !text.empty();
    });
    if (popup != nullptr && PhotoName != nullptr) PhotoWith(popup, PhotoName);
    // A click on the window hides the pop-up again.
    PostMessageW(FWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageW(FWindow, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    Require(WaitUntil([this] { return VisibleWindowOfThread(TOOLTIPS_CLASSW, FWindow) == nullptr; }),
            "the help pop-up stayed");
    return text;
  }

  TBox CloseBox(HWND Box, const wchar_t* PhotoName) {
    TBox box{Text(Box), MessageBoxText(Box)};
    Photo(Box, PhotoName);
    Click(Control(Box, IDOK, "the box's OK"));
    Require(WaitGone(Box), "the message box stayed open");
    return box;
  }

  // The information or error box shown now; null when none is.
  static HWND VisibleBox() {
    for (const wchar_t* caption : {L"Информация", L"Ошибка"}) {
      HWND box = FindWindowW(L"#32770", caption);
      if (box != nullptr && IsWindowVisible(box)) return box;
    }
    return nullptr;
  }

  HWND WaitForBox() {
    HWND box = nullptr;
    WaitUntil([&] { return (box = VisibleBox()) != nullptr; });
    Require(box != nullptr, "no message box");
    return box;
  }

  void TourAndAccept() {
    Photo(FWindow, L"settings-window");
    HWND code = Control(FWindow, kEdtAccessPointCode, "access point code");
    const std::wstring editHelp = HelpOn(code, L"help-popup");
    Require(editHelp == L"Код точки доступа (AP)", "F1 on the code edit showed: " + Utf8(editHelp));
    const std::wstring okHelp = HelpOn(Control(FWindow, IDOK, "OK"), nullptr);
    Require(okHelp == L"Сохранить настройки и закрыть окно", "F1 on OK showed: " + Utf8(okHelp));
    const std::wstring buttonHelp = HelpButtonOn(Control(FWindow, kEdtSubDealerCode, "sub-dealer code"));
    Require(buttonHelp == L"Код субдилера (SD)", "the help button on the sub-dealer code showed: " + Utf8(buttonHelp));
    HWND tabs = Control(FWindow, kPcPages, "pages");
    SendMessageW(tabs, TCM_SETCURFOCUS, 1, 0);
    Photo(FWindow, L"settings-information");
    SendMessageW(tabs, TCM_SETCURFOCUS, 0, 0);
    SetText(code, kTypedCode);
    MenuCommand(L"Показать полный список настроек");
    HWND list = WaitForDialog(L"Список настроек");
    Require(list != nullptr, "no settings list");
    Photo(list, L"settings-list");
    Click(Control(list, IDCANCEL, "the list's Cancel"));
    Require(WaitGone(list), "the settings list stayed open");
    Photo(FWindow, L"settings-window-typed");
    Close(IDOK);
  }

  void TypeAndCancel() {
    SetText(Control(FWindow, kEdtAccessPointCode, "access point code"), kTypedCode);
    Close(IDCANCEL);
  }

  HWND OpenList() {
    MenuCommand(L"Показать полный список настроек");
    HWND list = WaitForDialog(L"Список настроек");
    Require(list != nullptr, "no settings list");
    return list;
  }

  // The row's editor opened by F2, as the list shows it.
  HWND BeginEdit(HWND List, const wchar_t* Row, int EditorId) {
    HWND view = Control(List, kLvSettings, "the list view");
    const int row = ListRowNamed(view, Row);
    Require(row >= 0 && SelectListRow(view, row), "no row " + Utf8(Row));
    PostKey(view, VK_F2);
    HWND editor = Control(List, EditorId, "the editor");
    Require(WaitUntil([editor] { return IsWindowVisible(editor) != FALSE; }), "no editor on " + Utf8(Row));
    return editor;
  }

  // Enter in the editor keeps its value; the row then shows `Expected`.
  void EndEdit(HWND List, HWND Editor, const wchar_t* Row, const wchar_t* Expected) {
    PostKey(Editor, VK_RETURN);
    Require(WaitUntil([Editor] { return IsWindowVisible(Editor) == FALSE; }), "the editor stayed open");
    HWND view = Control(List, kLvSettings, "the list view");
    const std::wstring shown = ListCell(view, ListRowNamed(view, Row), 1);
    Require(shown == Expected, Utf8(Row) + " shows " + Utf8(shown));
  }

  // A text row typed into, a Boolean row switched by its drop-down list, one row reset by its
  // pop-up menu; the list accepted.
  void EditList() {
    HWND list = OpenList();
    HWND edit = BeginEdit(list, L"Код субдилера", kEdEdit);
    SetText(edit, L"7788");
    EndEdit(list, edit, L"Код субдилера", L"7788");
    HWND combo = BeginEdit(list, L"Тестовый режим", kCbEdit);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    Photo(list, L"settings-list-editing");
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    PostKey(combo, VK_DOWN);
    EndEdit(list, combo, L"Тестовый режим", L"True");
    HWND view = Control(list, kLvSettings, "the list view");
    const int row = ListRowNamed(view, L"Длина строки чека");
    Require(row >= 0 && SelectListRow(view, row), "no row Длина строки чека");
    const RECT cell = ListRowRect(view, row);
    RightClick(view, POINT{cell.left + 20, (cell.top + cell.bottom) / 2});
    Require(ChooseFromMenu(L"По-умолчанию", kRowMenu), "no row menu");
    Require(WaitUntil([&] { return ListCell(view, row, 1) == ListCell(view, row, 2); }), "the row kept its value");
    Click(Control(list, IDOK, "the list's OK"));
    Require(WaitGone(list), "the settings list stayed open");
  }

  void ListEditsAccepted() {
    EditList();
    Close(IDOK);
  }

  void ListEditsCancelled() {
    EditList();
    Close(IDCANCEL);
  }

  void ListDefaults() {
    HWND list = OpenList();
    Click(Control(list, kBtnDefault, "По-умолчанию"));
    HWND view = Control(list, kLvSettings, "the list view");
    const int rows = static_cast<int>(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0));
    Require(rows > 0, "an empty list");
    Require(WaitUntil([&] {
              for (int row = 0; row < rows; ++row) {
                if (ListCell(view, row, 1) != ListCell(view, row, 2)) return false;
              }
              return true;
            }),
            "a value differs from its default after the reset");
    Photo(list, L"settings-list-defaults");
    Click(Control(list, IDOK, "the list's OK"));
    Require(WaitGone(list), "the settings list stayed open");
    Close(IDOK);
  }

  // The device test's box, then the terminal initialised with the bar watched and the window
  // asked to answer all the while.
  void GatewayActions() {
    MenuCommand(L"Выполнить тест устройства");
    const TBox test = CloseBox(WaitForBox(), L"device-test");
    Require(test.Text.rfind(L"Тест пройден успешно", 0) == 0, "the device test said: " + Utf8(test.Text));
    std::printf("device test: %s\n", Utf8(test.Text).c_str());

    HWND bar = Control(FWindow, kPbProress, "the progress bar");
    Click(Control(FWindow, kBtnUpateConfig, "Инициализировать терминал"));
    bool shown = false, moving = false, photographed = false;
    int answered = 0, unanswered = 0;
    DWORD longest = 0;
    LRESULT lastPosition = 0;
    HWND box = nullptr;
    WaitUntil([&] {
      if (IsWindowVisible(bar) != FALSE) {
        shown = true;
        const LRESULT position = SendMessageW(bar, PBM_GETPOS, 0, 0);
        const bool marquee = (GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE) != 0;
        moving = moving || marquee || position > lastPosition;
        lastPosition = position;
        // The system calls a window that has not answered for five seconds hung.
        DWORD_PTR result = 0;
        const DWORD asked = GetTickCount();
        const bool answer = SendMessageTimeoutW(FWindow, WM_NULL, 0, 0, 0, kHungMilliseconds, &result) != 0;
        longest = std::max(longest, GetTickCount() - asked);
        (answer ? answered : unanswered) += 1;
        if (!photographed) photographed = Photograph(FWindow, FFolder + L"\\download.png");
      }
      return (box = VisibleBox()) != nullptr;
    });
    Require(box != nullptr, "the initialisation did not end");
    const TBox end = CloseBox(box, L"initialised");
    std::printf("initialisation: %s; bar shown %d, moving %d; answered %d, unanswered %d, longest answer %lu ms\n",
                Utf8(end.Text).c_str(), shown, moving, answered, unanswered, static_cast<unsigned long>(longest));
    Require(end.Text.rfind(L"Список операторов загружен: ", 0) == 0, "the initialisation said: " + Utf8(end.Text));
    Require(shown && moving, "the progress bar was not seen working");
    Require(answered > 0 && unanswered == 0, "the window did not answer during the download");
    Require(IsWindowVisible(bar) == FALSE, "the progress bar stayed");
    Close(IDCANCEL);
  }

  std::wstring FFolder;
  HWND FWindow = nullptr;
  bool FMenuPhotographed = false;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_driver <scenario> <screenshot folder>\n");
    return 2;
  }
  try {
    TScenario(argv[2]).Run(argv[1]);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    std::fflush(stderr);
    return 1;
  }
  return 0;
}
