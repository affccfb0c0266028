/*
 * Reads a date with an optional time as the user's locale writes it. parseLocaleDateTime splits
 * the text at its first blank and turns the date separators into "/". It reads two or three
 * numeric fields in the order that orderOf takes from the locale's short format, and hands the
 * time part to parseTime. wallClock then makes the QDateTime, moving a time inside a summer-time
 * gap to the first minute after it. Every failure throws through invalid with the text as given.
 */
#include "LocaleDate.h"

#include "PinletError.h"

#include <QRegularExpression>

namespace {
enum class Order { DMY, MDY, YMD };

Order orderOf(const QLocale& locale) {
    const QString f = locale.dateFormat(QLocale::ShortFormat);
    // Example: "dd.MM.yy" has y after d and M and gives DMY, "M/d/yy" gives MDY, and "yyyy-MM-dd"
    // gives YMD.
    const qsizetype d = f.indexOf(u'd'), m = f.indexOf(u'M'), y = f.indexOf(u'y');
    if (y >= 0 && (d < 0 || y < d) && (m < 0 || y < m))
        return Order::YMD;
    if (m >= 0 && d >= 0 && m < d)
        return Order::MDY;
    return Order::DMY;
}

QChar separatorOf(const QLocale& locale) {
    // The first character that is not a letter, a blank or a quote is the separator: "." for
    // "dd.MM.yy".
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat))
        if (!c.isLetter() && !c.isSpace() && c != u'\'')
            return c;
    return u'/';
}

int fullYear(const QString& text, int value) {
    if (text.size() > 2)
        return value;
    // Example: "49" gives 2049 and "50" gives 1950, while "049", with more than two digits, stays
    // year 49.
    return value < 50 ? 2000 + value : 1900 + value;
}

[[noreturn]] void invalid(const QString& text) {
    throw PinletError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

bool toInt(const QString& s, int& out) {
    // One to four ASCII digits only, so signs, blanks and overflow never reach toInt.
    if (s.isEmpty() || s.size() > 4)
        return false;
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    out = s.toInt();
    return true;
}

QTime parseTime(const QString& whole, QString text, const QLocale& locale) {
    text = text.trimmed();
    int addHours = 0;
    bool twelveHour = false;
    const QString upper = text.toUpper();
    // The English mark and the locale's own are both tried, PM before AM; an empty locale text is
    // skipped.
    const QStringList pm{QStringLiteral("PM"), locale.pmText().toUpper()};
    const QStringList am{QStringLiteral("AM"), locale.amText().toUpper()};
    for (const QString& mark : pm)
        if (!mark.isEmpty() && upper.endsWith(mark)) {
            text = text.left(text.size() - mark.size()).trimmed();
            twelveHour = true;
            addHours = 12;
            break;
        }
    if (!twelveHour)
        for (const QString& mark : am)
            if (!mark.isEmpty() && upper.endsWith(mark)) {
                text = text.left(text.size() - mark.size()).trimmed();
                twelveHour = true;
                break;
            }
    const QStringList parts = text.split(u':');
    if (parts.size() < 1 || parts.size() > 3)
        invalid(whole);
    int h = 0, m = 0, s = 0, ms = 0;
    if (!toInt(parts[0], h))
        invalid(whole);
    if (parts.size() > 1 && !toInt(parts[1], m))
        invalid(whole);
    if (parts.size() > 2) {
        QString sec = parts[2];
        const qsizetype dot = sec.indexOf(u'.');
        if (dot >= 0) {
            const QString frac = sec.mid(dot + 1);
            sec = sec.left(dot);
            if (!toInt(frac, ms) || frac.size() > 3)
                invalid(whole);
            // Example: ".5" reads as 5 and is scaled to 500 ms, ".05" to 50 ms.
            for (qsizetype i = frac.size(); i < 3; ++i)
                ms *= 10;
        }
        if (!toInt(sec, s))
            invalid(whole);
    }
    if (twelveHour) {
        if (h < 1 || h > 12)
            invalid(whole);
        // Example: 12 AM becomes 0, 12 PM stays 12, and 1 PM becomes 13.
        h = h % 12 + addHours;
    }
    const QTime t(h, m, s, ms);
    if (!t.isValid())
        invalid(whole);
    return t;
}
// The local time that the wall clock shows as date and time. A time that a change to summer
// time skips (02:30 when the clocks go from 02:00 to 03:00) is no instant of its own: it reads
// as the first minute after the gap, which keeps its wall-clock order against every real time.
// Qt before 6.7 makes such a time invalid; later versions move it by the gap's length, so a
// result is only taken when it still shows the wall-clock time asked for.
QDateTime shownAs(const QDate& date, const QTime& time) {
    const QDateTime dt(date, time);
    return dt.isValid() && dt.date() == date && dt.time() == time ? dt : QDateTime();
}

QDateTime wallClock(const QDate& date, const QTime& time) {
    const QDateTime exact = shownAs(date, time);
    if (exact.isValid())
        return exact;
    QDate day = date;
    QTime minute(time.hour(), time.minute());
    // No zone skips more than a day.
    for (int i = 0; i < 2 * 24 * 60; ++i) {
        const QTime next = minute.addSecs(60);
        if (next < minute)
            day = day.addDays(1);
        minute = next;
        const QDateTime after = shownAs(day, minute);
        if (after.isValid())
            return after;
    }
    return QDateTime(date, time);
}
} // namespace

QDateTime parseLocaleDateTime(const QString& text, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        invalid(text);
    // Only the first blank splits: "5/3 2:30 PM" gives the date "5/3" and the time "2:30 PM".
    const qsizetype blank = trimmed.indexOf(u' ');
    const QString datePart = blank < 0 ? trimmed : trimmed.left(blank);
    const QString timePart = blank < 0 ? QString() : trimmed.mid(blank + 1);

    QString unified = datePart;
    const QChar sep = separatorOf(locale);
    unified.replace(u'-', u'/');
    if (sep != u'/')
        unified.replace(sep, u'/');
    const QStringList parts = unified.split(u'/');
    if (parts.size() < 2 || parts.size() > 3)
        invalid(text);
    int v[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (!toInt(parts[i], v[i]))
            invalid(text);

    int day = 0, month = 0, year = 0;
    Order order = orderOf(locale);
    // A three-field date whose first field has four digits reads year first, even in a DMY or MDY
    // locale.
    if (parts.size() == 3 && parts[0].size() == 4)
        order = Order::YMD;
    if (parts.size() == 2) {
        // Day and month only, in the locale's order; the year is this one.
        year = QDate::currentDate().year();
        // With two fields, a YMD locale still reads month before day, as it does after its year.
        if (order == Order::MDY || order == Order::YMD) {
            month = v[0];
            day = v[1];
        } else {
            day = v[0];
            month = v[1];
        }
    } else if (order == Order::YMD) {
        year = fullYear(parts[0], v[0]);
        month = v[1];
        day = v[2];
    } else if (order == Order::MDY) {
        month = v[0];
        day = v[1];
        year = fullYear(parts[2], v[2]);
    } else {
        day = v[0];
        month = v[1];
        year = fullYear(parts[2], v[2]);
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        invalid(text);
    // A date without a time is midnight; parseTime gets the whole text, so its error shows what
    // the user typed.
    const QTime time = timePart.trimmed().isEmpty() ? QTime(0, 0) : parseTime(text, timePart, locale);
    return wallClock(date, time);
}
