/*
 * Switches the default locale and installs Qt's translation for the object's lifetime.
 */
#include "front/dialog/qt/DialogLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace splash::dialog::qt {

QLocale DialogLocale() { return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China); }

DialogLanguage::DialogLanguage() {
    // previousDefault_ is built before this body runs and so holds the earlier default, which the
    // destructor puts back.
    QLocale::setDefault(DialogLocale());
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(DialogLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get())) {
        // Kept only once installed; otherwise the local pointer frees it and translator_ stays
        // null.
        translator_ = std::move(translator);
    }
}

DialogLanguage::~DialogLanguage() {
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
    QLocale::setDefault(previousDefault_);
}

}  // namespace splash::dialog::qt
