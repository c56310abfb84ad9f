// The baseline for bench/footprint: the least a Qt 6 Widgets program with a
// clock in its title costs. A small top-level window whose title a one-second
// precise timer rewrites, nothing else.
#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("bare Qt window");
    window.resize(400, 30);
    QTimer clock;
    clock.setTimerType(Qt::PreciseTimer);
    QObject::connect(&clock, &QTimer::timeout, &window, [&window] {
        window.setWindowTitle("bare Qt window " + QDateTime::currentDateTime().toString("dd.MM.yyyy - hh:mm:ss"));
    });
    clock.start(1000);
    window.show();
    return QApplication::exec();
}
