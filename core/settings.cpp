/*
 * Converts the settings record to and from its versioned byte layout, and reads and writes the
 * file that holds it. One template, layout, fixes the field order for both directions: FieldReader
 * walks it to fill Settings, FieldWriter to produce bytes. Each version added a group of fields at
 * the end, so an older file is a prefix of the current layout. readSettings and writeSettings work
 * on the shared AppSettings, while decodeSettings and encodeSettings take the record as a
 * parameter.
 */
#include "core/settings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "core/file_io.h"

namespace quillo {

Settings AppSettings;

namespace {

// Reads fields from the file's bytes in order. A field at or past the end keeps
// its value; one cut by the end takes only the bytes that are there.
class FieldReader {
public:
    FieldReader(std::span<const std::uint8_t> bytes, std::uint16_t version) : bytes_(bytes), version_(version) {}

    // A version above 5 passes for every group too; bytes behind the last known field are ignored.
    bool group(std::uint16_t since) const { return version_ >= since; }

    template <class T>
    void field(T& value) {
        static_assert(std::is_integral_v<T>);
        std::uint8_t le[sizeof(T)];
        auto u = static_cast<std::make_unsigned_t<T>>(value);
        // The buffer starts out with the current value, so bytes the file lacks keep their old
        // content. With 0x1234 stored and a single byte 0x0A left, the low byte is replaced and
        // the result is 0x120A.
        for (std::size_t i = 0; i < sizeof(T); ++i) le[i] = static_cast<std::uint8_t>(u >> (8 * i));
        take(le, sizeof(T));
        std::make_unsigned_t<T> v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) v = static_cast<decltype(v)>(v | (std::make_unsigned_t<T>(le[i]) << (8 * i)));
        value = static_cast<T>(v);
    }

    template <std::size_t N>
    void field(std::array<std::uint8_t, N>& value) { take(value.data(), N); }

private:
    void take(std::uint8_t* out, std::size_t width) {
        const std::size_t available = pos_ < bytes_.size() ? std::min(width, bytes_.size() - pos_) : 0;
        if (available > 0) std::memcpy(out, bytes_.data() + pos_, available);
        // Moves on by the full width even when bytes were missing, so the fields after a cut one
        // lie past the end and keep their values.
        pos_ += width;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 2;  // behind the version
    std::uint16_t version_;
};

class FieldWriter {
public:
    // True for every group, so a file is written complete whatever version was read before.
    bool group(std::uint16_t) const { return true; }

    template <class T>
    void field(T value) {
        auto u = static_cast<std::make_unsigned_t<T>>(value);
        // The width comes from the field's type, so changing an integer type in Settings shifts
        // everything behind it in the file.
        for (std::size_t i = 0; i < sizeof(T); ++i) out_[pos_++] = static_cast<std::uint8_t>(u >> (8 * i));
    }

    template <std::size_t N>
    void field(const std::array<std::uint8_t, N>& value) {
        std::memcpy(out_.data() + pos_, value.data(), N);
        pos_ += N;
    }

    // Nothing checks pos_ against this size: SettingsFileSize must equal the sum of the fields
    // that layout writes. That is 2 for the version, then 144, 42, 70, 18 and 90 for groups 1 to
    // 5, together 366.
    std::array<std::uint8_t, SettingsFileSize> out_{};
    std::size_t pos_ = 0;
};

template <class Io, class W>
void windowPos(Io& io, W& p) {
    io.field(p.fl);
    io.field(p.cy);
    io.field(p.cx);
    io.field(p.y);
    io.field(p.x);
    io.field(p.hwndInsertBehind);
    io.field(p.hwnd);
    io.field(p.ulReserved1);
    io.field(p.ulReserved2);
}

template <class Io, class S>
void saverSlots(Io& io, S& s, std::size_t first) {
    // The slots are split between two groups: 0 to 9 belong to group 3, 10 to 19 to group 5.
    for (std::size_t i = first; i < first + 10; ++i) io.field(s.saverEnabled[i]);
}

// The file layout, group by group. A reader applies the defaults of each group
// that the file's version lacks; a writer writes every group.
template <class Io, class S>
void layout(Io& io, S& s) {
    // Group 1 has no defaults: a file of version 0 leaves the four window positions as they are.
    if (io.group(1)) {
        windowPos(io, s.mainWindowPos);
        windowPos(io, s.listWindowPos);
        windowPos(io, s.editWindowPos);
        windowPos(io, s.calendarWindowPos);
    }
    if (io.group(2)) {
        windowPos(io, s.dayWindowPos);
        io.field(s.minimizeAtStart);
        // The writer passes a const Settings, for which the assignments in the else branches could
        // not compile; the constexpr test drops them there.
        io.field(s.clockInterval);
    } else if constexpr (!std::is_const_v<S>) {
        s.minimizeAtStart = 0;
        s.clockInterval = 1;
    }
    if (io.group(3)) {
        io.field(s.language);
        io.field(s.alwaysOnTop);
        io.field(s.passwordEnabled);
        saverSlots(io, s, 0);
        io.field(s.password);
    } else if constexpr (!std::is_const_v<S>) {
        s.language = 0;
        s.alwaysOnTop = 0;
        s.passwordEnabled = 0;
        s.password.fill(0);
        for (std::size_t i : {0, 2, 3, 5, 6, 7, 8, 9}) s.saverEnabled[i] = 1;  // Flying and Worms keep theirs
    }
    if (io.group(4)) {
        io.field(s.saverIdleMinutes);
        io.field(s.activateCornerX);
        io.field(s.activateCornerY);
        io.field(s.blockCornerX);
        io.field(s.blockCornerY);
    } else if constexpr (!std::is_const_v<S>) {
        // The corner points have no default here and keep the values they had.
        s.saverIdleMinutes = 5;
    }
    if (io.group(5)) {
        io.field(s.wormThickLines);
        io.field(s.swarmThickLines);
        io.field(s.wormCount);
        io.field(s.swarmCount);
        io.field(s.swarmColorChange);
        io.field(s.puzzleSlow);
        io.field(s.puzzlePartSize);
        io.field(s.eyesCount);
        io.field(s.torchSize);
        saverSlots(io, s, 10);
        io.field(s.listAtExit);
        io.field(s.mouseFocus);
        io.field(s.swarmSpeed);
        io.field(s.swarmHunted);
        io.field(s.listAtStart);
        io.field(s.activateCornerOn);
        io.field(s.blockCornerOn);
    } else if constexpr (!std::is_const_v<S>) {
        s.wormThickLines = 1;
        s.swarmThickLines = 0;
        // These defaults are for files older than version 5 and differ in places from the
        // initialisers in Settings, which stand when there is no file: wormCount is 10 here and 20
        // there.
        s.wormCount = 10;
        s.swarmCount = 45;
        s.swarmColorChange = 1;
        s.puzzleSlow = 0;
        s.puzzlePartSize = 0;
        s.eyesCount = 2;
        s.torchSize = 30;
        s.mouseFocus = 0;
        s.swarmSpeed = 3;
        s.swarmHunted = 3;
        for (std::size_t i = 10; i < SaverSlots; ++i) s.saverEnabled[i] = 1;
        s.listAtExit = 1;
        s.listAtStart = 1;
        s.activateCornerOn = 1;
        s.blockCornerOn = 1;
    }
}

constexpr Text SettingsWriteFailed{"Kann nicht in %s schreiben!", "Can't write %s!"};

}  // namespace

void decodeSettings(Settings& settings, std::span<const std::uint8_t> file) {
    std::uint16_t version = 0;
    // An empty file counts as version 0, so groups 2 to 5 take their defaults. A single byte gives
    // the version alone: with 5, every group counts as present but no field has bytes, and all
    // keep their values.
    if (!file.empty()) version = file[0];
    if (file.size() >= 2) version = static_cast<std::uint16_t>(version | (file[1] << 8));
    FieldReader reader(file, version);
    layout(reader, settings);
    // Has to follow layout, since it corrects the value just read: a stored interval of 10 becomes
    // 1.
    if (settings.clockInterval == 10) settings.clockInterval = 1;
}

std::array<std::uint8_t, SettingsFileSize> encodeSettings(const Settings& settings) {
    FieldWriter writer;
    // The version goes first because FieldReader starts at offset 2, behind it.
    writer.field(SettingsVersion);
    layout(writer, settings);
    return writer.out_;
}

int readSettings() {
    const auto path = lookUpFile(SettingsFileName);
    if (!path) return 0;
    FileHandle file = openForReading(*path);
    if (!file) return 0;
    // Nothing sensible is longer than the current layout; read a little more
    // only to stay independent of it.
    auto bytes = readUpTo(file.fd(), 4096);
    file.close();
    // A failed read is decoded like an empty file, and the result is still 1 because the file was
    // opened.
    decodeSettings(AppSettings, bytes ? std::span<const std::uint8_t>(*bytes) : std::span<const std::uint8_t>());
    return 1;
}

void writeSettings(Owner owner) {
    const auto found = lookUpFile(SettingsFileName);
    // Writes back to the file the lookup found; if there is none, the bare name is used.
    const std::string name = found ? *found : std::string(SettingsFileName);
    const auto bytes = encodeSettings(AppSettings);
    if (replaceFile(name, bytes)) return;
    std::string text = pick(SettingsWriteFailed);
    text.replace(text.find("%s"), 2, name);
    showMessage(owner, "ERROR", text, MessageButton::Cancel);
}

void clampWindowPos(WindowPos& pos, int width, int height, int screenWidth, int screenHeight) {
    // The upper limit comes first so that 0 wins for a window larger than the screen: width 1000
    // on 800 gives -200, then 0. A window of width 300 stored at x 600 moves to 500.
    if (pos.x > screenWidth - width) pos.x = screenWidth - width;
    if (pos.x < 0) pos.x = 0;
    if (pos.y > screenHeight - height) pos.y = screenHeight - height;
    if (pos.y < 0) pos.y = 0;
}

}  // namespace quillo
