#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into corpus/ beside this script.

The seeds are small, well-formed starting points; the fuzzer mutates them.
Run it again only to change them and commit the result.
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent


def record(text, day=0, month=0, year=0, hour=0, minute=0, warn_day=0, warn_hour=0,
           whole_day=0, every_month=0, weekdays=(), every_year=0, sound=0, deleted=0,
           last=(0, 0, 0)):
    """One 168-byte event record; weekdays are 0 = Sunday .. 6 = Saturday."""
    flags = [1 if ((d + 1) % 7) in weekdays else 0 for d in range(7)]  # Monday first
    out = struct.pack("<HHHBB", day, month, year, hour, minute)
    out += text.encode("cp850").ljust(80, b"\0")[:80]
    out += struct.pack("<III", warn_day, warn_hour, whole_day) + bytes(12)
    out += struct.pack("<II7III I", 0, every_month, *flags, every_year, sound, deleted)
    out += struct.pack("<HHH", *last) + bytes(2)
    assert len(out) == 168
    return out


def window(x, y, cx=300, cy=200):
    return struct.pack("<Iiiii4I", 0, cy, cx, y, x, 0, 0, 0, 0)


def settings(version, password=bytes(range(1, 21))):
    """A whole settings file of `version`, with the groups that version has."""
    out = struct.pack("<H", version)
    out += window(10, 20) + window(30, 40) + window(50, 60) + window(70, 80)
    if version >= 2:
        out += window(90, 100) + struct.pack("<IH", 0, 1)
    if version >= 3:
        out += struct.pack("<HII", 1, 0, 1) + struct.pack("<10I", *([1] * 10)) + password
    if version >= 4:
        out += struct.pack("<Hiiii", 5, 99999, 99999, 0, 0)
    if version >= 5:
        out += struct.pack("<IIHHIIHHH", 1, 0, 20, 45, 0, 0, 0, 2, 30)
        out += struct.pack("<10I", *([1] * 10)) + struct.pack("<IIHHIII", 1, 0, 3, 3, 1, 1, 1)
    return out


def write(target, name, data):
    path = HERE / "corpus" / target / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def ics(*lines):
    return ("\r\n".join(lines) + "\r\n").encode()


def vevent(*lines, summary="x", start="DTSTART:20270105T080000"):
    return ["BEGIN:VEVENT", "UID:1", start, "SUMMARY:" + summary, *lines, "END:VEVENT"]


def zone(tzid, rule):
    return ["BEGIN:VTIMEZONE", "TZID:" + tzid,
            "BEGIN:DAYLIGHT", "DTSTART:19700329T020000", "TZOFFSETFROM:+0000", "TZOFFSETTO:+0100", "RRULE:" + rule,
            "END:DAYLIGHT",
            "BEGIN:STANDARD", "DTSTART:19701025T030000", "TZOFFSETFROM:+0100", "TZOFFSETTO:+0000",
            "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", "END:STANDARD", "END:VTIMEZONE"]


def hostile_calendars():
    """Small files of the shapes that once crashed, hung or refused the import."""
    head = ["BEGIN:VCALENDAR", "VERSION:2.0"]
    tail = ["END:VCALENDAR"]
    yield "empty_values.ics", ics(*head, "X-WR-CALDESC:", *vevent("DESCRIPTION:", "LOCATION:", "COMMENT: "),
                                  *vevent(summary=""), *tail)
    yield "unknown_properties.ics", ics(*head, "NAME:Kalender", *vevent("COLOR:red", "FOO;BAR=1:baz",
                                                                      "CONFERENCE;VALUE=URI:https://x.de"), *tail)
    yield "nested_deep.ics", ics(*head, *["BEGIN:X"] * 700, *["END:X"] * 700, *vevent(), *tail)
    yield "nested_open.ics", ics(*head, *vevent(*["BEGIN:X-A"] * 1400), *tail)
    yield "tzid_paths.ics", ics(*head, *vevent(start="DTSTART;TZID=../../../../etc/passwd:20270105T080000"),
                                *vevent(start="DTSTART;TZID=../../../../dev/zero:20270105T080000"),
                                *vevent(start="DTSTART;TZID=../../../../dev/stdin:20270105T080000"),
                                *vevent(start="DTSTART;TZID=/etc/passwd:20270105T080000"),
                                *vevent(start="DTSTART;TZID=Europe/../Asia/Tokyo:20270105T080000"),
                                *vevent(start="DTSTART;TZID=/freeassociation.sourceforge.net/Asia/Tokyo:20270105T080000"),
                                *vevent(start="DTSTART;TZID=Europe/Berlin:20270105T080000"), *tail)
    yield "zone_rules.ics", ics(*head, *zone("Secondly", "FREQ=SECONDLY"), *zone("Monthly", "FREQ=MONTHLY;BYDAY=-1SU"),
                                *zone("Fine", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU"),
                                *vevent(start="DTSTART;TZID=Secondly:20270105T080000"),
                                *vevent(start="DTSTART;TZID=Monthly:20270105T080000"),
                                *vevent(start="DTSTART;TZID=Fine:20270105T080000"), *tail)
    yield "many_parameters.ics", ics(*head, *vevent(start="DTSTART" + ";X-P=1" * 1001 + ":20270105T080000"),
                                     *vevent("DESCRIPTION" + ";X-P=\"a;b:c\"" * 400 + ":x"), *tail)
    yield "many_dates.ics", ics(*head, *vevent("EXDATE;VALUE=DATE:" + ",".join(["20270112"] * 1001)),
                                *vevent("RDATE;VALUE=DATE:" + ",".join(["20270112"] * 20)), *tail)
    yield "unreadable_values.ics", ics(
        *head, *vevent("BEGIN:VALARM", "TRIGGER:-P300S", "ACTION:DISPLAY", "END:VALARM"),
        *vevent(start="DTSTART;VALUE=FOO:20270105T080000"), *vevent(start="DTSTART:"),
        *vevent("END:VALARM"), *vevent("this is no property"), *vevent("DESCRIPTION:a\0b"),
        *vevent("BEGIN:VALARM", "TRIGGER;VALUE=DATE:20270101", "END:VALARM"), *tail)
    yield "outside_and_cut.ics", ics("END:VEVENT", *vevent(), *head, *vevent(), "BEGIN:VEVENT", "DTSTART:2027")
    yield "folds_and_ends.ics", b"\xef\xbb\xbf" + ics(*head, "BEGIN:VEVENT", "DTST", " ART:20270105T", "\t080000",
                                                     "SUMMARY:a\rb", "", "   ", "END:VEVENT").replace(b"\r\n", b"\n") + \
        b"END:VCALENDAR"


def main():
    dentist = record("Zahnarzt", day=12, month=3, year=2024, hour=9, minute=30, warn_day=1, warn_hour=1)
    write("fuzz_event_file", "empty", b"")
    # One record and a remainder that no reader takes for a record.
    write("fuzz_event_file", "one_record_and_remainder", dentist + b"\xab\xab")
    write("fuzz_event_file", "mixed_kinds", b"".join([
        record("Geburtstag", day=29, month=2, every_year=1, whole_day=1),
        record("Miete", day=1, every_month=1, hour=8),
        record("Sport", weekdays=(1, 3), hour=18, minute=15, sound=1),
        record("erledigt", day=1, month=1, year=2000, deleted=1, last=(1, 1, 2000)),
    ]))

    full = settings(5)
    assert len(full) == 366
    v2 = settings(2)
    assert len(v2) == 188
    write("fuzz_settings", "empty", b"")
    write("fuzz_settings", "version2", v2)
    write("fuzz_settings", "version5", full)
    # Cut in the middle of the 20-byte password field of a version-5 file.
    password_start = 188 + 2 + 4 + 4 + 40
    write("fuzz_settings", "cut_in_password", full[:password_start + 7])

    for name, data in hostile_calendars():
        assert len(data) <= 16384, name
        write("fuzz_ics_import", name, data)


if __name__ == "__main__":
    main()
