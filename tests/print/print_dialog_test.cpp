// The print dialog and the print job offscreen: the dialog's controls and
// texts, every message in the order of its checks against a recorded
// spooler, what the job draws, the calendar's Print button, and the PDF the
// job writes read back with pdftotext -bbox for the places of its words.
#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QFontMetricsF>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "core/calendar.h"
#include "core/event_table.h"
#include "dialogs/calendar_dialog.h"
#include "platform/printer.h"
#include "platform/screen.h"
#include "print/print_dialog.h"
#include "print/print_job.h"
#include "print/print_layout.h"
#include "resources/templates_calendar.h"
#include "resources/templates_print.h"
#include "tests/gui/gui_support.h"

using namespace quillo;
using namespace quillo::guitest;

namespace {

// Everything a device was asked to do, one line per call.
struct DeviceLog {
    std::vector<std::string> calls;
};

class RecordingDevice final : public PrintDevice {
public:
    RecordingDevice(DeviceLog& log, bool accepts) : log_(log), accepts_(accepts) {}
    bool startDocument(const std::string& name) override {
        log_.calls.push_back("start " + name);
        return accepts_;
    }
    void drawText(int x, int y, const std::string& utf8) override {
        log_.calls.push_back(std::to_string(x) + "," + std::to_string(y) + " " + utf8);
    }
    void newPage() override { log_.calls.push_back("new page"); }
    void endDocument() override { log_.calls.push_back("end"); }

private:
    DeviceLog& log_;
    bool accepts_;
};

// A spooler with a fixed listing whose device records, refuses or writes PDF.
class FakeSpooler final : public Spooler {
public:
    SpoolListing listing;
    bool opens = true;
    bool accepts = true;
    std::string pdfPath;  // when set, the device writes PDF there
    DeviceLog log;
    std::vector<PrinterDescription> opened;

    SpoolListing list() override {
        log.calls.push_back("list");
        return listing;
    }
    std::unique_ptr<PrintDevice> open(const PrinterDescription& printer) override {
        opened.push_back(printer);
        if (!opens) return nullptr;
        if (!pdfPath.empty()) return makePdfFileDevice(pdfPath);
        return std::make_unique<RecordingDevice>(log, accepts);
    }
};

SpoolListing onePrinter(const char* defaultQueue) {
    SpoolListing l;
    l.defaultQueue = defaultQueue;
    l.devices = {{"PDF", "cups-pdf:/"}};
    l.queues = {{"PDF", "Generic.CUPS-PDF Printer", {"PDF", {{"printer-info", "PDF"}}}}};
    l.deviceCount = l.queueCount = 1;
    return l;
}

QString buttonText(Dialog& d, int id) { return qobject_cast<QAbstractButton*>(d.item(id))->text(); }

// A radio button or check box takes a click on its indicator or its text,
// not on the empty rest of its box.
void tick(Dialog& d, int id) {
    QWidget* w = d.item(id);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
}

}  // namespace

class PrintDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        startAfresh(dir_.path());
        setClock([] { return clockReadingAt(26, 2, 2000, 9, 0); });
        setMessagePort(&messages_);
        messages_.shown.clear();
        spooler_ = FakeSpooler{};
        spooler_.listing = onePrinter("PDF;");
        setSpooler(&spooler_);
        readScreenFacts();
    }
    void cleanup() {
        cancelPendingPolls();
        setSpooler(nullptr);
        setMessagePort(nullptr);
        setClock({});
    }

    void opensCentredWithNothingChosenButDetailed_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");  // title, 1301..1304, Start, Cancel
        QTest::newRow("German") << 0
                                << QStringList{"Quillo! - Drucken", "&Heute", "Eine &Woche", "Einen &Monat",
                                               "&Ausführlich", "&Start", "A&bbruch"};
        QTest::newRow("English") << 1
                                 << QStringList{"Quillo! - Print", "&Today", "One &week", "One &month", "&Detailed",
                                                "&Start", "&Cancel"};
    }
    void opensCentredWithNothingChosenButDetailed() {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        AppSettings.language = static_cast<std::uint16_t>(language);
        PrintDialog dialog(nullptr);
        const int result = runWith<PrintDialog>(dialog, [&](PrintDialog& d) {
            QStringList shown{d.windowTitle()};
            for (int id : {IdPrintToday, IdPrintWeek, IdPrintMonth, IdPrintDetailed, IdPrintStart, IdPrintCancel})
                shown << buttonText(d, id);
            QCOMPARE(shown, texts);
            for (int id : {IdPrintToday, IdPrintWeek, IdPrintMonth}) QVERIFY(!d.isChecked(id));
            QVERIFY(d.isChecked(IdPrintDetailed));
            // Centred with the frame it had before it was shown.
            QVERIFY(std::abs(2 * frameX(&d) + frameWidth(&d) - ScreenWidth) <= 4);
            QVERIFY(std::abs(2 * frameY(&d) + frameHeight(&d) - ScreenHeight) <= 4);
            QVERIFY(!closeFromWindowManager(&d));  // a close request is ignored
            QVERIFY(d.isVisible());
            click(d, IdPrintCancel);
        });
        QCOMPARE(result, 2);
        QVERIFY(spooler_.log.calls.empty());  // Cancel looks at no printer
    }

    void escapeIsCancel() {
        PrintDialog dialog(nullptr);
        QCOMPARE(runWith<PrintDialog>(dialog, [](PrintDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }), 2);
    }

    void eachFailedCheckTellsAndStaysOpen_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("no print service") << 0 << 0 << "FEHLER: Kann Druckdevice nicht öffnen!";
        QTest::newRow("no printer") << 1 << 1 << "ERROR: No Printer-Driver installed!";
        QTest::newRow("no memory") << 0 << 2 << "FEHLER: Nicht genug Speicher!";
        QTest::newRow("no queue") << 1 << 3 << "ERROR: No Queues installed!";
        QTest::newRow("no default") << 0 << 4 << "FEHLER: Standardwarteschlange nicht gefunden!";
        QTest::newRow("no device of the name") << 1 << 5 << "ERROR: Standardprinterdriver not found!";
    }
    void eachFailedCheckTellsAndStaysOpen() {
        QFETCH(int, language);
        QFETCH(int, fault);
        QFETCH(QString, message);
        AppSettings.language = static_cast<std::uint16_t>(language);
        SpoolListing& l = spooler_.listing;
        switch (fault) {
        case 0: l = SpoolListing{}, l.reached = false; break;
        case 1: l = SpoolListing{}; break;
        case 2: l.queueMemory = false; break;
        case 3: l.queues.clear(), l.queueCount = 0; break;
        case 4: l.defaultQueue = ""; break;
        case 5: l.devices = {{"pdf", "cups-pdf:/"}}; break;
        }
        writeEvents({makeEvent("x", 26, 2, 2000)});
        PrintDialog dialog(nullptr);
        runWith<PrintDialog>(dialog, [&](PrintDialog& d) {
            tick(d, IdPrintWeek);
            tick(d, IdPrintDetailed);
            click(d, IdPrintStart);
            QCOMPARE(QString::fromStdString(messages_.texts().at(0)), message);
            QCOMPARE(messages_.shown.size(), std::size_t{1});
            QVERIFY(d.isVisible());  // with its choices, for another Start or Cancel
            QVERIFY(d.isChecked(IdPrintWeek));
            QVERIFY(!d.isChecked(IdPrintDetailed));
            click(d, IdPrintCancel);
        });
        QVERIFY(spooler_.opened.empty());
    }

    void startPrintsTheChoiceOnTheDefaultPrinter_data() {
        QTest::addColumn<int>("radio");  // 0: none ticked
        QTest::addColumn<bool>("detailed");
        QTest::addColumn<int>("range");
        QTest::newRow("nothing chosen, detailed") << 0 << true << 0;
        QTest::newRow("today, short") << IdPrintToday << false << 1;
        QTest::newRow("a week, detailed") << IdPrintWeek << true << 2;
        QTest::newRow("a month, short") << IdPrintMonth << false << 3;
    }
    void startPrintsTheChoiceOnTheDefaultPrinter() {
        QFETCH(int, radio);
        QFETCH(bool, detailed);
        QFETCH(int, range);
        // Out of date order in the file; the job sorts it first.
        const std::vector<EventRecord> records = {makeEvent("later", 28, 2, 2000, 18, 0),
                                                  makeEvent("today", 26, 2, 2000, 8, 15)};
        writeEvents(records);
        PrintDialog dialog(nullptr);
        const int result = runWith<PrintDialog>(dialog, [&](PrintDialog& d) {
            if (radio != 0) tick(d, radio);
            if (!detailed) tick(d, IdPrintDetailed);
            click(d, IdPrintStart);
        });
        QCOMPARE(result, 1);
        QVERIFY(messages_.shown.empty());
        QCOMPARE(spooler_.opened.size(), std::size_t{1});
        QCOMPARE(spooler_.opened[0].logicalAddress, std::string("cups-pdf:/"));
        QCOMPARE(spooler_.opened[0].driverName, std::string("Generic"));
        QCOMPARE(spooler_.opened[0].driverData.queueName, std::string("PDF"));
        QCOMPARE(PrinterTarget, PrinterDescription{});  // gone with the job

        const std::vector<EventRecord> sorted = readEvents();
        QCOMPARE(sorted.size(), std::size_t{2});
        QCOMPARE(std::string(recordText(sorted[0])), std::string("today"));
        std::vector<std::string> expected{"list", "start Quillo! - Druck"};
        const PrintLayout layout = layoutPrint(26, 2, 2000, range, detailed ? 1 : 0, 0, sorted);
        for (const PrintText& t : layout.pages.at(0))
            expected.push_back(std::to_string(t.x) + "," + std::to_string(t.y) + " " + t.text);
        expected.push_back("end");
        QCOMPARE(spooler_.log.calls, expected);
        if (range == 2) QCOMPARE(spooler_.log.calls.size(), std::size_t{2 + 4 + 2 + 1 + 2 + 1 + 1});
    }

    void jobFailuresTellAndTheDialogCloses_data() {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("accepts");
        QTest::addColumn<bool>("events");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("device cannot be opened")
            << false << true << true << QStringList{"ERROR: Can't open Printerdevice!"} << QStringList{"list"};
        QTest::newRow("printer refuses the document")
            << true << false << true << QStringList{"ERROR: Can't get the printer!"}
            << QStringList{"list", "start Quillo! - Druck"};
        QTest::newRow("empty event file: no document, no message")
            << true << true << false << QStringList{} << QStringList{"list"};
    }
    void jobFailuresTellAndTheDialogCloses() {
        QFETCH(bool, opens);
        QFETCH(bool, accepts);
        QFETCH(bool, events);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, calls);
        AppSettings.language = 1;
        spooler_.opens = opens;
        spooler_.accepts = accepts;
        writeEvents(events ? std::vector<EventRecord>{makeEvent("x", 26, 2, 2000)} : std::vector<EventRecord>{});
        PrintDialog dialog(nullptr);
        QCOMPARE(runWith<PrintDialog>(dialog, [](PrintDialog& d) { click(d, IdPrintStart); }), 1);
        QStringList shown;
        for (const std::string& m : messages_.texts()) shown << QString::fromStdString(m);
        QCOMPARE(shown, messages);
        QStringList made;
        for (const std::string& c : spooler_.log.calls) made << QString::fromStdString(c);
        QCOMPARE(made, calls);
    }

    void calendarPrintButtonOpensThePrintDialog() {
        CalendarOpen = 0;
        CalendarDialog calendar(nullptr);
        bool opened = false;
        runThenOk<CalendarDialog>(calendar, [&](CalendarDialog& c) {
            onModal<PrintDialog>([&](PrintDialog& p) {
                opened = p.parentWidget() == &c;
                click(p, IdPrintCancel);
            });
            click(c, IdCalendarPrint);
            QVERIFY(c.isVisible());
        });
        QVERIFY(opened);
    }

    // The job's PDF: every word where the layout put it, and all of it on the
    // sheet. pdftotext gives each word's box in points from the top-left; its
    // left edge is the text's point, and its bottom lies the font's descent
    // below the baseline. The baselines keep the layout's distances, all
    // shrunk alike so that a first line at the top of the page stays on it.
    void pdfHoldsEveryTextAtItsPoint() {
        const std::vector<EventRecord> records = {makeEvent("Zahnarzt", 26, 2, 2000, 8, 15),
                                                  makeEvent("Kino", 29, 2, 2000, 20, 0)};
        writeEvents(records);
        spooler_.pdfPath = QDir(dir_.path()).filePath("job.pdf").toStdString();
        PrinterTarget = {};
        printEvents(nullptr, 2, 1);
        QVERIFY(messages_.shown.empty());

        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-bbox", QString::fromStdString(spooler_.pdfPath), "-"});
        QVERIFY(pdftotext.waitForFinished(20000));
        QCOMPARE(pdftotext.exitCode(), 0);
        const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
        const QRegularExpression page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
        const auto pageMatch = page.match(html);
        QVERIFY(pageMatch.hasMatch());
        // 241 x 297 mm in whole points.
        const double pageHeight = pageMatch.captured(2).toDouble();
        QCOMPARE(pageMatch.captured(1).toDouble(), 683.0);
        QCOMPARE(pageHeight, 842.0);
        QCOMPARE(html.count("<page "), 1);

        struct Word {
            double x, yMin, yMax;
            QString text;
        };
        std::vector<Word> words;
        const QRegularExpression word(
            R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re");
        for (auto it = word.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            words.push_back(
                {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(4).toDouble(), m.captured(5)});
        }
        // The first word of each text, in drawing order, against the layout.
        // pdftotext drops a text drawn again over itself: the second strokes
        // of the bold lines are left out.
        const PrintLayout layout = layoutPrint(26, 2, 2000, 2, 1, 0, readEvents());
        const PrintPage& texts = layout.pages.at(0);
        QCOMPARE(texts.size(), std::size_t{4 + 2 + 1 + 2 + 1});
        const auto at = [&](const QString& text) {
            for (const Word& w : words)
                if (w.text == text) return w;
            return Word{-1, -1, -1, {}};
        };
        QBuffer scratch;
        scratch.open(QIODevice::WriteOnly);
        QPdfWriter writer(&scratch);
        writer.setResolution(254);
        const QPainter painter(&writer);
        // The event line's box must lie the descent of the font the device
        // draws with below its baseline, else the page's origin is not at its
        // bottom edge.
        const double descent = QFontMetricsF(painter.font(), &writer).descent() * 72.0 / 254;
        // The scale from the first day line and its event line (each drawn at
        // one height); every other text must then fall where it says.
        const Word day = at("26.02.2000,");
        const Word event = at("08:15");
        const double scale = (event.yMax - day.yMax) / ((texts[4].y - texts[6].y) * 72.0 / 254);
        QVERIFY2(scale < 1 && scale > 0.95, qPrintable(QString::number(scale)));
        const auto fromTop = [&](int y) { return pageHeight - y * scale * 72.0 / 254; };
        QVERIFY2(std::abs(event.yMax - fromTop(texts[6].y) - descent) < 0.02,
                 qPrintable(QString::number(event.yMax - fromTop(texts[6].y))));
        // The heading's letters stand on the sheet, not above its edge.
        for (const Word& w : words) QVERIFY2(w.yMin >= 0, qPrintable(w.text + " " + QString::number(w.yMin)));
        std::size_t next = 0;
        for (std::size_t i = 0; i < texts.size();) {
            // The strokes of one text: the word stands where one of them is.
            std::size_t end = i + 1;
            while (end < texts.size() && texts[end].text == texts[i].text) ++end;
            const QString first = QString::fromStdString(texts[i].text).section(' ', 0, 0);
            while (next < words.size() && words[next].text != first) ++next;
            QVERIFY2(next < words.size(), qPrintable("missing in the PDF: " + QString::fromStdString(texts[i].text)));
            const Word& w = words[next++];
            bool placed = false;
            for (std::size_t k = i; k < end; ++k)
                placed = placed || (std::abs(w.x - texts[k].x * 72.0 / 254) < 0.01 &&
                                    std::abs(w.yMax - fromTop(texts[k].y) - descent) < 0.01);
            QVERIFY2(placed, qPrintable(QString::fromStdString(texts[i].text)));
            i = end;
        }
    }

private:
    QTemporaryDir dir_;
    Recorder messages_;
    FakeSpooler spooler_;
};

QTEST_MAIN(PrintDialogTest)
#include "print_dialog_test.moc"
