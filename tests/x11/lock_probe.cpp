// The screen lock under test, and the other clients its tests need.
//
//   lock_probe cover [--other]   a magenta cover over the whole screen, locked;
//                                commands on standard input (below), reports
//                                on standard output, one line each
//   lock_probe window NAME [W H [override]]
//                                a plain window of another program (not
//                                managed with "override"); prints
//                                "window ID", then "key CODE" and "button N"
//                                for every key and button it receives
//   lock_probe grab keyboard|pointer [SECONDS]
//                                grabs on the root and prints the server's
//                                answer; holds a grab it got SECONDS long
//   lock_probe above UPPER LOWER exit 0 when the top-level window holding
//                                UPPER is stacked above the one holding LOWER
//   lock_probe fullscreen [own]  prints FullScreenSessionCheck() as 1 or 0
//                                (with "own" while a window of its own
//                                covers the screen and has the focus)
//   lock_probe snapshot FILE     writes screenSnapshot() as PNG
//
// Commands of the cover: "prompt" opens a prompt (a dialog with a line edit,
// Enter closes it) above the cover and passes the keyboard to it; "other"
// shows and activates the probe's other window (as a window of the program
// that comes up while the saver runs; "x" is a shortcut of it); "hide" and
// "show" the cover; "busy N" keeps the GUI thread busy N seconds; "quit".
// Reports: "cover ID", "locked 0|1", "screen WxH", "cover-key TEXT",
// "cover-motion X Y", "cover-button N", "other-key TEXT", "other-shortcut",
// "prompt ID", "prompt-text TEXT".
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/screen_lock.h"

namespace {

void report(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class KeyLog final : public QWidget {
public:
    KeyLog(const char* name, QColor colour) : name_(name), colour_(colour) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }
    void keyPressEvent(QKeyEvent* e) override { report(QStringLiteral("%1-key %2").arg(name_, e->text())); }
    void mouseMoveEvent(QMouseEvent* e) override {
        report(QStringLiteral("%1-motion %2 %3").arg(name_).arg(e->position().x()).arg(e->position().y()));
    }
    void mousePressEvent(QMouseEvent* e) override {
        report(QStringLiteral("%1-button %2").arg(name_).arg(static_cast<int>(e->button())));
    }

private:
    QString name_;
    QColor colour_;
};

int runCover(int argc, char** argv, bool withOther) {
    QApplication app(argc, argv);
    KeyLog other("other", Qt::darkGreen);
    if (withOther) {
        other.setWindowTitle(QStringLiteral("lock probe other"));
        other.resize(300, 200);
        // A shortcut of the window must not fire either.
        auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("X")), &other);
        QObject::connect(shortcut, &QShortcut::activated, [] { report(QStringLiteral("other-shortcut")); });
    }
    KeyLog cover("cover", Qt::magenta);
    cover.setMouseTracking(true);
    quillo::prepareCoverWindow(&cover);
    cover.show();
    quillo::ScreenLock lock(&cover);
    report(QStringLiteral("cover %1").arg(cover.winId()));
    report(QStringLiteral("locked %1").arg(lock.locked() ? 1 : 0));
    QObject::connect(&lock, &quillo::ScreenLock::lockChanged,
                     [](bool locked) { report(QStringLiteral("locked %1").arg(locked ? 1 : 0)); });
    QObject::connect(&lock, &quillo::ScreenLock::screenChanged, [](const QRect& r) {
        report(QStringLiteral("screen %1x%2").arg(r.width()).arg(r.height()));
    });

    auto prompt = [&] {
        QDialog dialog(&cover);
        auto* field = new QLineEdit(&dialog);
        (new QVBoxLayout(&dialog))->addWidget(field);
        QObject::connect(field, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
        quillo::preparePromptWindow(&dialog);
        dialog.resize(300, 80);
        dialog.move(cover.geometry().center() - dialog.rect().center());
        QTimer::singleShot(0, &dialog, [&] {
            lock.passTo(&dialog);
            report(QStringLiteral("prompt %1").arg(dialog.winId()));
        });
        dialog.exec();
        lock.takeBack();
        report(QStringLiteral("prompt-text %1").arg(field->text()));
    };

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string command = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (command == "quit") {
                app.quit();
            } else if (command == "prompt") {
                QTimer::singleShot(0, &cover, prompt);
            } else if (command.rfind("busy ", 0) == 0) {
                report(QStringLiteral("busy"));
                sleep(static_cast<unsigned>(std::atoi(command.c_str() + 5)));  // the GUI thread does nothing else
            } else if (command == "hide") {
                cover.hide();
            } else if (command == "show") {
                cover.show();
            } else if (command == "other" && withOther) {
                other.show();
                other.raise();
                other.activateWindow();
            }
        }
    });
    return app.exec();
}

xcb_connection_t* connect(xcb_window_t& root) {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c) != 0) {
        std::fprintf(stderr, "lock_probe: no X server\n");
        std::exit(2);
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen; ++i) xcb_screen_next(&it);
    root = it.data->root;
    return c;
}

int runWindow(const char* name, int width, int height, bool override) {
    xcb_window_t root;
    xcb_connection_t* c = connect(root);
    const xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t values[] = {0x00ffff,  // cyan
                                    override ? 1u : 0u,
                                    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 0, 0, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(std::strlen(name)), name);
    xcb_map_window(c, w);
    xcb_flush(c);
    std::printf("window %u\n", w);
    std::fflush(stdout);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        const int type = e->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) std::printf("key %u\n", reinterpret_cast<xcb_key_press_event_t*>(e)->detail);
        if (type == XCB_BUTTON_PRESS) std::printf("button %u\n", reinterpret_cast<xcb_button_press_event_t*>(e)->detail);
        std::fflush(stdout);
        std::free(e);
    }
    xcb_disconnect(c);
    return 0;
}

int runGrab(const std::string& what, int seconds) {
    xcb_window_t root;
    xcb_connection_t* c = connect(root);
    std::uint8_t status = 0xff;
    if (what == "keyboard") {
        auto* r = xcb_grab_keyboard_reply(
            c, xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        if (r != nullptr) status = r->status;
        std::free(r);
    } else {
        auto* r = xcb_grab_pointer_reply(c,
                                         xcb_grab_pointer(c, 0, root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                                                          XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                                         nullptr);
        if (r != nullptr) status = r->status;
        std::free(r);
    }
    const char* names[] = {"Success", "AlreadyGrabbed", "InvalidTime", "NotViewable", "Frozen"};
    std::printf("grab %s %s\n", what.c_str(), status <= 4 ? names[status] : "no-reply");
    std::fflush(stdout);
    if (status == XCB_GRAB_STATUS_SUCCESS && seconds > 0) {
        sleep(static_cast<unsigned>(seconds));
        std::printf("released\n");
        std::fflush(stdout);
    }
    xcb_disconnect(c);
    return status == XCB_GRAB_STATUS_SUCCESS ? 0 : 1;
}

xcb_window_t topLevel(xcb_connection_t* c, xcb_window_t w, xcb_window_t root) {
    while (w != root) {
        auto* t = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (t == nullptr) return XCB_NONE;
        const xcb_window_t parent = t->parent;
        std::free(t);
        if (parent == root) return w;
        w = parent;
    }
    return XCB_NONE;
}

int runAbove(xcb_window_t upper, xcb_window_t lower) {
    xcb_window_t root;
    xcb_connection_t* c = connect(root);
    upper = topLevel(c, upper, root);
    lower = topLevel(c, lower, root);
    auto* t = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    int at = -1, below = -1;
    for (int i = 0; t != nullptr && i < xcb_query_tree_children_length(t); ++i) {
        if (xcb_query_tree_children(t)[i] == upper) at = i;
        if (xcb_query_tree_children(t)[i] == lower) below = i;
    }
    std::free(t);
    xcb_disconnect(c);
    return at >= 0 && below >= 0 && at > below ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "cover") return runCover(argc, argv, argc > 2 && std::string(argv[2]) == "--other");
    if (mode == "window" && argc > 2)
        return runWindow(argv[2], argc > 4 ? std::atoi(argv[3]) : 300, argc > 4 ? std::atoi(argv[4]) : 200,
                         argc > 5 && std::string(argv[5]) == "override");
    if (mode == "grab" && argc > 2) return runGrab(argv[2], argc > 3 ? std::atoi(argv[3]) : 0);
    if (mode == "above" && argc > 3)
        return runAbove(static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0)),
                        static_cast<xcb_window_t>(std::strtoul(argv[3], nullptr, 0)));
    if (mode == "fullscreen") {
        QApplication app(argc, argv);
        // "own": with a window of the probe's own over the whole screen,
        // holding the focus.
        QWidget own;
        if (argc > 2 && std::string(argv[2]) == "own") {
            quillo::prepareCoverWindow(&own);
            own.show();
            QEventLoop wait;  // not the application's: its end would close the window
            QTimer::singleShot(500, &wait, &QEventLoop::quit);
            wait.exec();
            xcb_window_t root;
            xcb_connection_t* c = connect(root);
            xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(own.winId()), XCB_CURRENT_TIME);
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            xcb_disconnect(c);
        }
        std::printf("%d\n", quillo::FullScreenSessionCheck() ? 1 : 0);
        return 0;
    }
    if (mode == "snapshot" && argc > 2) {
        QApplication app(argc, argv);
        const QImage image = quillo::screenSnapshot();
        return !image.isNull() && image.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
    }
    std::fprintf(stderr, "usage: see the head of lock_probe.cpp\n");
    return 2;
}
