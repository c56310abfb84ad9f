// The X clipboard for the tests:
//   clipboard_text           prints the text on the clipboard: what the
//                            program under test copied
//   clipboard_text set TEXT  puts TEXT on the clipboard and the primary
//                            selection and serves it until ended
#include <QClipboard>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "set") == 0) {
        const QString text = QString::fromUtf8(argv[2]);
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
        QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
        std::printf("set\n");
        std::fflush(stdout);
        return app.exec();
    }
    const QByteArray text = QGuiApplication::clipboard()->text().toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    return 0;
}
