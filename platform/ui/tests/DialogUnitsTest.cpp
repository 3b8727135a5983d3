/*
 * Tests that DialogUnits turns dialog units into pixels from its two base values, and that UiFont
 * draws with the installed Japanese Gothic fonts and gives base units that grow with the font. It
 * also tests that PlaceControl gives a widget both its pixel geometry and an ID, which GetDlgItem
 * and GetDlgCtrlID then find. englishFamily reads the family name from the font file's own name
 * table, so the check does not depend on the desktop's language.
 */
#include "platform/ui/DialogUnits.h"
#include "platform/ui/UiFont.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QRawFont>
#include <QWidget>
#include <QtEndian>

#include <gtest/gtest.h>

#include <string>

// The expectations fit x * 7 / 4 and y * 15 / 8, with halves rounded away from zero: -2 gives
// -3.5, so -4, and QSize(179, 45) gives 313.25 by 84.375, so 313 by 84.
TEST(DialogUnitsTest, ConversionRoundsHalfAwayFromZero) {
    const DialogUnits units(7, 15);
    EXPECT_EQ(units.ToPixelsX(4), 7);
    EXPECT_EQ(units.ToPixelsX(2), 4); // 3.5
    EXPECT_EQ(units.ToPixelsX(1), 2); // 1.75
    EXPECT_EQ(units.ToPixelsX(-2), -4);
    EXPECT_EQ(units.ToPixelsX(180), 315);
    EXPECT_EQ(units.ToPixelsY(8), 15);
    EXPECT_EQ(units.ToPixelsY(4), 8);    // 7.5
    EXPECT_EQ(units.ToPixelsY(85), 159); // 159.375
    EXPECT_EQ(units.ToPixels(QRect(2, 4, 180, 85)), QRect(4, 8, 315, 159));
    EXPECT_EQ(units.ToPixels(QSize(179, 45)), QSize(313, 84));
}

namespace {

// The family name in US English (name 1 of the Windows platform) that the file of the font
// drawn for the given one carries; fontconfig names the family in the user's language.
std::string englishFamily(const QFont &font) {
    const QByteArray table = QRawFont::fromFont(font).fontTable("name");
    // Reads the big-endian 16-bit value at a byte offset, or gives -1 past the table's end; that
    // -1 ends both loops instead of reading outside the table.
    auto u16 = [&table](qsizetype at) -> int {
        return at >= 0 && at + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + at)
                                                 : -1;
    };
    // The name table keeps its record count at byte 2 and the offset of its string storage at byte
    // 4. Its 12-byte records start at byte 6 and hold platform, encoding, language, name ID,
    // length and offset in that order.
    const int strings = u16(4);
    for (int record = 6; record + 12 <= 6 + 12 * u16(2); record += 12) {
        if (u16(record) != 3 || u16(record + 4) != 0x409 || u16(record + 6) != 1)
            continue;
        QString name;
        const int offset = strings + u16(record + 10);
        // The string is UTF-16 big-endian, read two bytes at a time up to its length in bytes; a
        // string running past the table stops early.
        for (int k = 0; k + 1 < u16(record + 8) && u16(offset + k) >= 0; k += 2)
            name += QChar(u16(offset + k));
        return name.toStdString();
    }
    return "(none)";
}

} // namespace

TEST(DialogUnitsTest, UiFontIsTheInstalledJapaneseGothic) {
    const QFont proportional = UiFont(11);
    EXPECT_EQ(englishFamily(proportional), "IPAPGothic");
    EXPECT_EQ(englishFamily(UiFont(9, false)), "IPAGothic");
    EXPECT_EQ(QFontInfo(proportional).pointSize(), 11);
    const QFontMetrics metrics(proportional);
    EXPECT_TRUE(metrics.inFont(QChar(0x51E6))); // 処
    EXPECT_TRUE(metrics.inFont(QChar(0xFF77))); // ｷ

    // Base units from the font: a larger font gives larger dialogs.
    const DialogUnits small(UiFont(9));
    const DialogUnits large(proportional);
    EXPECT_EQ(large.BaseY(), metrics.height());
    EXPECT_GT(large.BaseX(), 0);
    EXPECT_LT(large.BaseX(), large.BaseY());
    EXPECT_LT(small.BaseX(), large.BaseX());
    EXPECT_LT(small.BaseY(), large.BaseY());
}

TEST(DialogUnitsTest, ControlsAreFoundByTheirId) {
    QWidget dialog;
    const DialogUnits units(6, 14);
    auto *first = new QLabel(&dialog);
    auto *second = new QLabel(&dialog);
    PlaceControl(first, 18009, QRect(7, 7, 166, 10), units);
    PlaceControl(second, 18010, QRect(7, 20, 166, 10), units);

    EXPECT_EQ(GetDlgItem(&dialog, 18009), first);
    EXPECT_EQ(GetDlgItem(&dialog, 18010), second);
    EXPECT_EQ(GetDlgItem(&dialog, 18008), nullptr);
    // With 6 and 14: x is 7 * 6 / 4 = 10.5, so 11; y is 20 * 14 / 8 = 35; width is 166 * 6 / 4 =
    // 249; height is 10 * 14 / 8 = 17.5, so 18.
    EXPECT_EQ(second->geometry(), QRect(11, 35, 249, 18));
    EXPECT_EQ(GetDlgCtrlID(second), 18010);
    // A widget never given an ID and a null pointer both answer 0.
    EXPECT_EQ(GetDlgCtrlID(&dialog), 0);
    EXPECT_EQ(GetDlgCtrlID(nullptr), 0);
    SetDlgCtrlID(&dialog, 1);
    EXPECT_EQ(GetDlgCtrlID(&dialog), 1);
}
