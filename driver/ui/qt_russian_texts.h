#pragma once
// Qt's own texts in Russian while a settings window is open: the buttons and captions of the
// file and folder dialogs and of the standard buttons, which Qt otherwise shows in English
// inside a Russian window. Taken from the Qt translations installed on the machine (Debian's
// qt6-translations-l10n); without them Qt keeps its English texts.
#include <memory>

class QTranslator;

namespace halcyra::ui {

class TQtRussianTexts {
 public:
  TQtRussianTexts();
  // Takes them out again: a host with a language of its own gets its texts back.
  ~TQtRussianTexts();
  TQtRussianTexts(const TQtRussianTexts&) = delete;
  TQtRussianTexts& operator=(const TQtRussianTexts&) = delete;

  bool Loaded() const { return FTranslator != nullptr; }

 private:
  std::unique_ptr<QTranslator> FTranslator;
};

}  // namespace halcyra::ui
