#include "app/QtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

bool installQtTexts(const QString& language) {
    // One translator for Qt's texts at a time, gone with the application.
    static QPointer<QTranslator> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    auto* translator = new QTranslator(app);
    // qt_<language> gathers the catalogues of the Qt modules (qtbase_de for
    // the buttons and choosers).
    const QString name = QStringLiteral("qt_") + (language.isEmpty() ? QStringLiteral("de") : language);
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    delete installed.data();  // removes itself from the application
    installed = translator;
    return true;
}
