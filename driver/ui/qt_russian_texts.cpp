#include "driver/ui/qt_russian_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace halcyra::ui {

TQtRussianTexts::TQtRussianTexts() {
  auto translator = std::make_unique<QTranslator>();
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                        folder)) {
    return;
  }
  if (QCoreApplication::installTranslator(translator.get())) FTranslator = std::move(translator);
}

TQtRussianTexts::~TQtRussianTexts() {
  if (FTranslator) QCoreApplication::removeTranslator(FTranslator.get());
}

}  // namespace halcyra::ui
