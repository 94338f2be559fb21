// SPDX-License-Identifier: GPL-3.0-or-later
// Ruffle alone in the viewer's own web engine: a window with one web view showing the URL given, nothing
// else (no web channel, no served files, no glue). bench/reference/launch-bench.mjs points it at the same
// reference page it gives headless Chromium, so that the viewer can be compared with Ruffle in the same
// engine as well as in a current browser.
// Usage: qorv_engine_page URL
// With QORV_ENGINE_PROFILE=DIR the view uses a profile kept in DIR with a disk cache instead, so that a
// second launch shows what the engine's caches (the compiled WebAssembly module's among them) give.
#include <QApplication>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s URL\n", argv[0]);
        return 2;
    }
    const QString kept = qEnvironmentVariable("QORV_ENGINE_PROFILE");
    // Off the record without a cache, like the viewer's, unless a kept profile is asked for.
    QWebEngineProfile* profile =
        kept.isEmpty() ? new QWebEngineProfile(&app) : new QWebEngineProfile(QStringLiteral("bench"), &app);
    if (kept.isEmpty()) {
        profile->setHttpCacheType(QWebEngineProfile::NoCache);
    } else {
        profile->setPersistentStoragePath(kept + QStringLiteral("/storage"));
        profile->setCachePath(kept + QStringLiteral("/cache"));
        profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    }
    QWebEngineView view;
    auto* page = new QWebEnginePage(profile, &view);
    page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    view.setPage(page);
    view.resize(800, 600);
    view.show();
    view.load(QUrl::fromUserInput(QString::fromLocal8Bit(argv[1])));
    return QApplication::exec();
}
