// The time from the print dialog's Start to the job handed to CUPS, for a
// month's detailed listing of a full event file (32767 records). Run by
// bench/print_bench, which starts a cupsd of its own with a cups-pdf queue.
//
//   print_bench [RUNS]
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/calendar.h"
#include "core/event_store.h"
#include "core/event_table.h"
#include "platform/printer.h"
#include "print/print_layout.h"
#include "core/event_record.h"
#include "core/file_io.h"
#include "core/settings.h"
#include "print/print_dialog.h"
#include "resources/templates_print.h"

using namespace quillo;

namespace {

class PrintingPort : public MessagePort {
public:
    void showMessage(Owner, const std::string& title, const std::string& text, MessageButton) override {
        std::printf("message %s: %s\n", title.c_str(), text.c_str());
    }
};

// 32767 one-time events spread over 1990..2029 at random, and a few
// recurring ones: about 80 lines in a month.
void writeFullFile() {
    std::mt19937 random(1);
    QFile file(EventFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::exit(2);
    for (int i = 0; i < MaxRecords; ++i) {
        EventRecord r;
        setRecordText(r, "Termin " + std::to_string(i));
        r.day = static_cast<std::uint16_t>(1 + random() % 28);
        r.month = static_cast<std::uint16_t>(1 + random() % 12);
        r.year = static_cast<std::uint16_t>(1990 + random() % 40);
        r.hour = static_cast<std::uint8_t>(random() % 24);
        r.minute = static_cast<std::uint8_t>(random() % 60);
        if (i % 5000 == 0) r.everyMonth = 1, r.year = 0, r.month = 0;
        const RecordBytes bytes = encodeRecord(r);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    setClock([] { return clockReadingAt(15, 12, 2010, 9, 0); });
    PrintingPort port;
    setMessagePort(&port);
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        writeFullFile();  // unsorted again for every run: the job sorts it
        PrintDialog dialog(nullptr);
        std::chrono::steady_clock::time_point start;
        QTimer::singleShot(0, [&] {
            QWidget* month = dialog.item(IdPrintMonth);
            QTest::mouseClick(month, Qt::LeftButton, {}, QPoint(6, month->height() / 2));
            start = std::chrono::steady_clock::now();
            qobject_cast<QAbstractButton*>(dialog.item(IdPrintStart))->click();
        });
        dialog.run();  // Start returns once cupsFinishDocument has
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // The parts of one Start on their own: the spooler's listing, the sort
    // and load, and the layout.
    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); };
    writeFullFile();
    Clock::time_point t = Clock::now();
    const SpoolListing listing = spooler().list();
    const double listMs = since(t);
    t = Clock::now();
    sortEventsByDate(nullptr);
    loadEvents(nullptr);
    const double sortLoadMs = since(t);
    t = Clock::now();
    const PrintLayout layout = layoutPrint(15, 12, 2010, 3, 1, 0, EventTable);
    const double layoutMs = since(t);
    std::size_t texts = 0;
    for (const PrintPage& page : layout.pages) texts += page.size();
    std::printf("of which: spooler listing %.1f ms (%zu queues), sort and load %.1f ms, layout %.1f ms (%zu texts on %zu pages)\n",
                listMs, listing.queueCount, sortLoadMs, layoutMs, texts, layout.pages.size());

    std::sort(ms.begin(), ms.end());
    std::printf("Start to job handed to CUPS, month, detailed, 32767 records, %d runs: median %.1f ms, min %.1f ms, max %.1f ms\n",
                runs, ms[ms.size() / 2], ms.front(), ms.back());
    return 0;
}
