// The dialog speaks Chinese; so does what Qt shows inside it (the file chooser).
#pragma once

#include <QLocale>
#include <memory>

class QTranslator;

namespace splash::dialog::qt {

// The language of the dialog's template: Chinese as written in China.
QLocale DialogLocale();

// While it lives, Qt's own texts (qtbase, from Debian's qt6-translations-l10n)
// are in the dialog's language and its locale is the default one.
class DialogLanguage {
public:
    DialogLanguage();
    ~DialogLanguage();
    DialogLanguage(const DialogLanguage&) = delete;
    DialogLanguage& operator=(const DialogLanguage&) = delete;

    // Whether Qt's translations were found; without them the chooser stays in English.
    bool translated() const { return translator_ != nullptr; }

private:
    QLocale previousDefault_;
    std::unique_ptr<QTranslator> translator_;
};

}  // namespace splash::dialog::qt
