// Ruffle alone in the viewer's own web engine: a window with one web view showing the URL given, nothing
// else (no web channel, no served files, no glue). bench/reference/launch-bench.mjs points it at the same
// reference page it gives headless Chromium, so that the viewer can be compared with Ruffle in the same
// engine as well as in a current browser.
// Usage: qorv_engine_page URL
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
    QWebEngineProfile profile; // off the record, like the viewer's
    profile.setHttpCacheType(QWebEngineProfile::NoCache);
    QWebEngineView view;
    auto* page = new QWebEnginePage(&profile, &view);
    page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    view.setPage(page);
    view.resize(800, 600);
    view.show();
    view.load(QUrl::fromUserInput(QString::fromLocal8Bit(argv[1])));
    return QApplication::exec();
}
