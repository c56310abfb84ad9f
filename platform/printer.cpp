#include "platform/printer.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <cstdio>
#include <mutex>

#include "core/module_loader.h"
#include "platform/printer_cups.h"

namespace quillo {

namespace {

constexpr int PageWidth = 2410;   // 0.1 mm
constexpr int PageHeight = 2970;  // 0.1 mm
constexpr int Resolution = 254;   // dots per inch: one dot is 0.1 mm

// The document as PDF on `out`: one dot per 0.1 mm, y turned to count from
// the top as Qt does.
class PdfCanvas {
public:
    PdfCanvas(QIODevice* out, const std::string& title) : writer_(out) {
        writer_.setResolution(Resolution);
        writer_.setPageSize(QPageSize(QSizeF(PageWidth / 10.0, PageHeight / 10.0), QPageSize::Millimeter,
                                      QString(), QPageSize::ExactMatch));
        writer_.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer_.setTitle(QString::fromStdString(title));
        writer_.setCreator(QStringLiteral("Quillo!"));
        painter_.begin(&writer_);
        // The PDF page is whole points (683 x 842): count y from its real
        // bottom edge.
        bottom_ = writer_.pageLayout().fullRectPoints().height() * Resolution / 72.0;
        // The listing puts the baseline of a page's first line at the very top
        // of the page, where the text itself would stand above the sheet. The
        // page's height is therefore mapped onto the sheet less the font's
        // ascent: every line keeps its place relative to the others, and the
        // first one is on the paper.
        const double ascent = QFontMetricsF(painter_.font(), &writer_).ascent();
        scale_ = (PageHeight - ascent) / PageHeight;
    }

    void drawText(int x, int y, const std::string& utf8) {
        painter_.drawText(QPointF(x, bottom_ - y * scale_), QString::fromUtf8(utf8));
    }
    void newPage() { writer_.newPage(); }
    void finish() {
        if (painter_.isActive()) painter_.end();
    }

private:
    QPdfWriter writer_;
    QPainter painter_;
    double bottom_ = PageHeight;
    double scale_ = 1;
};

// A device whose document is a PDF written by PdfCanvas; the subclasses say
// where it goes.
class PdfDevice : public PrintDevice {
public:
    void drawText(int x, int y, const std::string& utf8) override {
        if (canvas_) canvas_->drawText(x, y, utf8);
    }
    void newPage() override {
        if (canvas_) canvas_->newPage();
    }

protected:
    void beginPdf(QIODevice* out, const std::string& name) { canvas_ = std::make_unique<PdfCanvas>(out, name); }
    // Ends the PDF; false when none was begun.
    bool endPdf() {
        if (!canvas_) return false;
        canvas_->finish();
        canvas_.reset();
        return true;
    }
    // Subclasses whose output the canvas writes into call this first thing in
    // their destructor.
    void discardPdf() { canvas_.reset(); }

private:
    std::unique_ptr<PdfCanvas> canvas_;
};

class PdfFileDevice final : public PdfDevice {
public:
    explicit PdfFileDevice(const std::string& path) : file_(QString::fromStdString(path)) {}
    // The canvas writes into file_: it goes first.
    ~PdfFileDevice() override { discardPdf(); }

    bool startDocument(const std::string& name) override {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        beginPdf(&file_, name);
        return true;
    }
    void endDocument() override {
        if (endPdf()) file_.close();
    }

private:
    QFile file_;
};

// The CUPS module, opened the first time the spooler is asked; nullptr
// (and why on standard error) where it cannot be had, which the print dialog
// reports as a print service that does not answer.
const CupsTable* cupsTable() {
    static std::mutex mutex;
    static const CupsTable* table = nullptr;
    const std::lock_guard<std::mutex> lock(mutex);
    if (table == nullptr) {
        std::string why;
        table = static_cast<const CupsTable*>(loadModuleTable(moduleCandidates(CupsModule), CupsEntry, CupsAbi, why));
        if (table == nullptr) std::fprintf(stderr, "quillo: cannot load %s: %s\n", CupsModule, why.c_str());
    }
    return table;
}

// One job on one queue: the job is created and its document opened when the
// document starts; the pages are drawn into memory and sent when it ends.
class CupsDevice final : public PdfDevice {
public:
    CupsDevice(const CupsTable& cups, CupsJob* job) : cups_(cups), job_(job) {}
    ~CupsDevice() override {
        discardPdf();
        cups_.close(job_);
    }

    bool startDocument(const std::string& name) override {
        if (!cups_.startDocument(job_, name.c_str())) return false;
        buffer_.open(QIODevice::WriteOnly);
        beginPdf(&buffer_, name);
        return true;
    }
    void endDocument() override {
        if (!endPdf()) return;
        const QByteArray& pdf = buffer_.data();
        cups_.finishDocument(job_, pdf.constData(), static_cast<std::size_t>(pdf.size()));
    }

private:
    const CupsTable& cups_;
    CupsJob* job_;
    QBuffer buffer_;
};

class CupsSpooler final : public Spooler {
public:
    SpoolListing list() override {
        SpoolListing listing;
        const CupsTable* cups = cupsTable();
        if (cups == nullptr)
            listing.reached = false;
        else
            cups->list(listing);
        return listing;
    }

    std::unique_ptr<PrintDevice> open(const PrinterDescription& printer) override {
        const CupsTable* cups = cupsTable();
        CupsJob* job = cups != nullptr ? cups->connect(printer.driverData.queueName.c_str()) : nullptr;
        if (job == nullptr) return nullptr;
        return std::make_unique<CupsDevice>(*cups, job);
    }
};

Spooler* Replacement = nullptr;

}  // namespace

std::unique_ptr<Spooler> makeCupsSpooler() { return std::make_unique<CupsSpooler>(); }

std::unique_ptr<PrintDevice> makePdfFileDevice(const std::string& path) { return std::make_unique<PdfFileDevice>(path); }

Spooler& spooler() {
    if (Replacement != nullptr) return *Replacement;
    static const std::unique_ptr<Spooler> cups = makeCupsSpooler();
    return *cups;
}

void setSpooler(Spooler* replacement) { Replacement = replacement; }

}  // namespace quillo
