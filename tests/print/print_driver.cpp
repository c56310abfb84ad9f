// Presses Start in the print dialog as a user would, for the end-to-end test
// against a real print service: writes the event file, sets today's date and
// the language, ticks the choice and prints each message box as a line
// "TITLE: text" and the dialog's result as "result N".
//
//   print_driver DAY MONTH YEAR LANGUAGE RANGE DETAILED [FILLER]
//
// RANGE 0 ticks no radio button. FILLER adds that many daily events, to fill
// pages.
#include <QApplication>
#include <QAbstractButton>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "core/calendar.h"
#include "core/event_record.h"
#include "core/file_io.h"
#include "core/settings.h"
#include "print/print_dialog.h"
#include "resources/templates_print.h"
#include "tests/record_builder.h"

using namespace quillo;

namespace {

class PrintingPort : public MessagePort {
public:
    void showMessage(Owner, const std::string& title, const std::string& text, MessageButton) override {
        std::printf("%s: %s\n", title.c_str(), text.c_str());
        std::fflush(stdout);
    }
};

using test::oneTime;

void writeEventFile(int filler) {
    std::vector<EventRecord> records = {oneTime("Kino", 29, 2, 2000, 20, 0), oneTime("Zahnarzt M\x81ller", 26, 2, 2000, 8, 15)};
    EventRecord holiday = oneTime("Urlaub", 1, 3, 2000, 0, 0);
    holiday.wholeDay = 1;
    records.push_back(holiday);
    EventRecord daily = oneTime("T\x84glich", 0, 0, 0, 7, 0);
    for (int w = 0; w < 7; ++w) weekdayFlag(daily, w) = 1;
    records.insert(records.end(), static_cast<std::size_t>(filler), daily);
    QFile file(EventFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::exit(2);
    for (const EventRecord& r : records) {
        const RecordBytes bytes = encodeRecord(r);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
}

void tick(Dialog& d, int id) {
    QWidget* w = d.item(id);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 7) {
        std::fprintf(stderr, "usage: print_driver DAY MONTH YEAR LANGUAGE RANGE DETAILED [FILLER]\n");
        return 2;
    }
    const int day = std::atoi(argv[1]), month = std::atoi(argv[2]), year = std::atoi(argv[3]);
    AppSettings.language = static_cast<std::uint16_t>(std::atoi(argv[4]));
    const int range = std::atoi(argv[5]);
    const bool detailed = std::atoi(argv[6]) == 1;
    writeEventFile(argc > 7 ? std::atoi(argv[7]) : 0);
    setClock([=] { return clockReadingAt(day, month, year, 9, 0); });
    PrintingPort port;
    setMessagePort(&port);

    PrintDialog dialog(nullptr);
    QTimer::singleShot(0, [&] {
        constexpr int Radios[] = {0, IdPrintToday, IdPrintWeek, IdPrintMonth};
        if (range >= 1 && range <= 3) tick(dialog, Radios[range]);
        if (!detailed) tick(dialog, IdPrintDetailed);
        qobject_cast<QAbstractButton*>(dialog.item(IdPrintStart))->click();
        // A failed check leaves the dialog open: end it as Cancel does.
        if (dialog.isVisible()) qobject_cast<QAbstractButton*>(dialog.item(IdPrintCancel))->click();
    });
    const int result = dialog.run();
    std::printf("result %d\n", result);
    return 0;
}
