#include "platform/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

#include <memory>

namespace {

// The translator in use and the code it was loaded for; it lives as long as
// the application object it is installed in.
struct Installed {
    std::unique_ptr<QTranslator> Translator;
    std::string Code;
};

Installed& Current()
{
    static Installed installed;
    return installed;
}

void Remove()
{
    Installed& current = Current();
    if (current.Translator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(current.Translator.get());
    current.Translator.reset();
    current.Code.clear();
}

} // namespace

bool UseQtTranslations(const std::string& languageCode)
{
    if (!QCoreApplication::instance())
        return languageCode.empty();
    Installed& current = Current();
    if (current.Code == languageCode && (current.Translator || languageCode.empty()))
        return true;
    Remove();
    if (languageCode.empty())
        return true;
    auto translator = std::make_unique<QTranslator>();
    // "qt_de" loads the catalogues of every installed Qt module.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qt_") + QString::fromStdString(languageCode), folder))
        return false;
    QCoreApplication::installTranslator(translator.get());
    current.Translator = std::move(translator);
    current.Code = languageCode;
    return true;
}

std::string QtTranslationsLanguage()
{
    return Current().Code;
}
