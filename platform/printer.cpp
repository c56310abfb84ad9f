#include "platform/printer.h"

#include <cups/cups.h>

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

namespace quillo {

namespace {

constexpr int PageWidth = 2410;   // 0.1 mm
constexpr int PageHeight = 2970;  // 0.1 mm
constexpr int Resolution = 254;   // dots per inch: one dot is 0.1 mm
// The page size as CUPS names it for the job.
constexpr const char* JobMedia = "Custom.241x297mm";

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

// The connection to the server libcups is configured for; nullptr when it
// does not answer.
http_t* connectToServer() {
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
}

// One job on one queue: the job is created and its document opened when the
// document starts; the pages are drawn into memory and sent when it ends.
class CupsDevice final : public PdfDevice {
public:
    CupsDevice(http_t* http, std::string queue) : http_(http), queue_(std::move(queue)) {}
    ~CupsDevice() override {
        discardPdf();
        if (job_ != 0 && !finished_) cupsCancelJob2(CUPS_HTTP_DEFAULT, queue_.c_str(), job_, 0);
        httpClose(http_);
    }

    bool startDocument(const std::string& name) override {
        cups_option_t* options = nullptr;
        const int count = cupsAddOption("media", JobMedia, 0, &options);
        job_ = cupsCreateJob(http_, queue_.c_str(), name.c_str(), count, options);
        cupsFreeOptions(count, options);
        if (job_ == 0) return false;
        if (cupsStartDocument(http_, queue_.c_str(), job_, name.c_str(), CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE)
            return false;
        buffer_.open(QIODevice::WriteOnly);
        beginPdf(&buffer_, name);
        return true;
    }
    void endDocument() override {
        if (!endPdf()) return;
        const QByteArray& pdf = buffer_.data();
        cupsWriteRequestData(http_, pdf.constData(), static_cast<size_t>(pdf.size()));
        cupsFinishDocument(http_, queue_.c_str());
        finished_ = true;
    }

private:
    http_t* http_;
    std::string queue_;
    int job_ = 0;
    bool finished_ = false;
    QBuffer buffer_;
};

class CupsSpooler final : public Spooler {
public:
    SpoolListing list() override {
        SpoolListing listing;
        http_t* http = connectToServer();
        if (http == nullptr) {
            listing.reached = false;
            return listing;
        }
        cups_dest_t* dests = nullptr;
        const int count = cupsGetDests2(http, &dests);
        for (int i = 0; i < count; ++i) {
            const cups_dest_t& d = dests[i];
            if (d.instance != nullptr) continue;  // an lpoptions instance is no queue of its own
            const char* uri = cupsGetOption("device-uri", d.num_options, d.options);
            const char* model = cupsGetOption("printer-make-and-model", d.num_options, d.options);
            DriverData data{d.name, {}};
            for (int o = 0; o < d.num_options; ++o) data.options.push_back({d.options[o].name, d.options[o].value});
            listing.devices.push_back({d.name, uri != nullptr ? uri : ""});
            listing.queues.push_back({d.name, model != nullptr ? model : "", std::move(data)});
            if (d.is_default) listing.defaultQueue = std::string(d.name) + ";";
        }
        for (int i = 0; i < count; ++i)  // a default instance names its queue
            if (dests[i].is_default && listing.defaultQueue.empty()) listing.defaultQueue = std::string(dests[i].name) + ";";
        cupsFreeDests(count, dests);
        httpClose(http);
        listing.deviceCount = listing.devices.size();
        listing.queueCount = listing.queues.size();
        return listing;
    }

    std::unique_ptr<PrintDevice> open(const PrinterDescription& printer) override {
        http_t* http = connectToServer();
        if (http == nullptr) return nullptr;
        return std::make_unique<CupsDevice>(http, printer.driverData.queueName);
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
