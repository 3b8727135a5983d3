// The point dialog and the duplicate-point question.
#include "platform/core/Prompt.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/QtText.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/WaitForEvent.h"
#include "tests/support/WhenShown.h"
#include "veltrane/database/CrdRewriteAsker.h"
#include "zentrova/CDlgPointInput.h"
#include "zentrova/CrdRewriteDlg.h"
#include "zentrova/NumEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString textOf(QWidget *dialog, int id) {
    QWidget *control = GetDlgItem(dialog, id);
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    return QStringLiteral("<none>");
}

TEST(CDlgPointInputTest, TypedValuesComeBackOnOk) {
    CDlgPointInput dialog;
    // H is set to 150000, yet the dialog is expected to show it as 100000 and hand back 100000
    // after OK without H being touched.
    dialog.Value() = PointValue{"旧点", 1.5, -2.25, 150000.0};
    // The handler is registered before DoModal and runs once the dialog is shown, so every check
    // and click below happens inside the modal loop.
    const auto reply = testsupport::WhenShown<CDlgPointInput>([](CDlgPointInput *shown) {
        SaveScreenshot(shown, "point-input.png");
        ExpectNothingClipped(shown);
        EXPECT_EQ(textOf(shown, CDlgPointInput::IDC_EDIT_NAME), ToQString("旧点"));
        // Values are shown with eight decimals, so 1.5 appears as 1.50000000.
        EXPECT_EQ(textOf(shown, CDlgPointInput::IDC_EDIT_X), QStringLiteral("1.50000000"));
        EXPECT_EQ(textOf(shown, CDlgPointInput::IDC_EDIT_H), QStringLiteral("100000.00000000"));
        auto *name = static_cast<QLineEdit *>(GetDlgItem(shown, CDlgPointInput::IDC_EDIT_NAME));
        name->setText(ToQString("新点"));
        auto *x = static_cast<NumEdit *>(GetDlgItem(shown, CDlgPointInput::IDC_EDIT_X));
        // The old text is cleared first so the typed keys replace 1.50000000 instead of being
        // inserted into it.
        x->clear();
        QTest::keyClicks(x, QStringLiteral("-12.5"));
        static_cast<QPushButton *>(GetDlgItem(shown, IDOK))->click();
    });
    // ASSERT stops here because the values below only come back on OK.
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.Value().name, CString("新点"));
    EXPECT_EQ(dialog.Value().x, -12.5);
    // Y was never edited, so it returns exactly as it was given.
    EXPECT_EQ(dialog.Value().y, -2.25);
    EXPECT_EQ(dialog.Value().h, 100000.0);
}

TEST(CDlgPointInputTest, ReturnMovesOnAndEscapeDoesNotClose) {
    CDlgPointInput dialog;
    dialog.Value().x = 7.0;
    const auto reply = testsupport::WhenShown<CDlgPointInput>([](CDlgPointInput *shown) {
        QWidget *name = GetDlgItem(shown, CDlgPointInput::IDC_EDIT_NAME);
        QWidget *x = GetDlgItem(shown, CDlgPointInput::IDC_EDIT_X);
        QWidget *y = GetDlgItem(shown, CDlgPointInput::IDC_EDIT_Y);
        name->setFocus();
        // The key checks below judge where the focus moves, so they must start from the name field
        // actually holding it.
        testsupport::WaitUntil([name] { return name->hasFocus(); });
        // Return in a field moves the focus to the next field instead of accepting the dialog.
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), x);
        QTest::keyClick(x, Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), y);
        QTest::keyClick(y, Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), x);
        QTest::keyClick(x, Qt::Key_Escape);
        // Neither Escape in a field nor Return on the dialog itself closes it; only Return on
        // Cancel below does, giving IDCANCEL.
        QTest::keyClick(shown, Qt::Key_Return);
        EXPECT_TRUE(shown->isVisible());
        QTest::keyClick(GetDlgItem(shown, IDCANCEL), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.Value().x, 7.0); // not taken on Cancel
}

TEST(CrdRewriteDlgTest, ShowsBothCoordinatesAndAnswersByButton) {
    const Coordinate read(-30581.7586, -7593.6409, 26.6178, true, 0.0, false);
    const Coordinate stored(12.0, -3.5, 0.0, false, 0.0, false);
    // The fourth argument true shows H rounded to three decimals, for example 26.6178 becomes
    // 26.618, with each figure right-aligned to a fixed width; false shows "----" for H instead.
    EXPECT_EQ(CrdRewriteQuestion::CoordText(read),
              CString("X: -30581.759  Y:  -7593.641  H:     26.618"));
    EXPECT_EQ(CrdRewriteQuestion::CoordText(stored),
              CString("X:     12.000  Y:     -3.500  H: ----"));

    // Each button id is paired with the value DoModal is expected to return after that button is
    // clicked.
    const std::pair<int, int> buttons[] = {
        {IDYES, CrdRewriteDlg::Overwrite},
        {CrdRewriteDlg::IDC_OVERWRITE_ALL, CrdRewriteDlg::OverwriteAll},
        {IDNO, CrdRewriteDlg::Skip},
        {IDCANCEL, CrdRewriteDlg::Cancel}};
    for (const auto &[id, answer] : buttons) {
        // A fresh dialog is built for every button, because each DoModal ends with the dialog
        // closed.
        CrdRewriteDlg dialog("KJ001", read, stored, CrdKindObsITRF, ITRFKindChkObs);
        const auto reply = testsupport::WhenShown<CrdRewriteDlg>([id = id](CrdRewriteDlg *shown) {
            SaveScreenshot(shown, "crd-rewrite.png");
            ExpectNothingClipped(shown);
            EXPECT_EQ(textOf(shown, CrdRewriteDlg::IDC_NAME), QStringLiteral("KJ001"));
            EXPECT_EQ(textOf(shown, CrdRewriteDlg::IDC_KIND), ToQString("検測点 観測新座標"));
            // The stored coordinate was built with false in its fourth argument, so its text ends
            // in dashes.
            EXPECT_TRUE(textOf(shown, CrdRewriteDlg::IDC_STORED).endsWith(QStringLiteral("----")));
            static_cast<QPushButton *>(GetDlgItem(shown, id))->click();
        });
        EXPECT_EQ(dialog.DoModal(), answer);
    }
    // Escape ends the dialog with Cancel, the same answer the Cancel button gives.
    CrdRewriteDlg escaped("A", read, stored, CrdKindTokyo, ITRFKindNone);
    const auto reply = testsupport::WhenShown<CrdRewriteDlg>(
        [](CrdRewriteDlg *shown) { QTest::keyClick(shown, Qt::Key_Escape); });
    EXPECT_EQ(escaped.DoModal(), CrdRewriteDlg::Cancel);
}

TEST(CrdRewriteDlgTest, ATokyoDatumReadSaysItAddsAPointAndNamesTheStoredRole) {
    const Coordinate read(1.0, 2.0, 3.0, true, 0.0, false);
    // With CrdKindTokyo the question is put as adding a second point of the same name rather than
    // overwriting one.
    CrdRewriteDlg dialog("KJ001", read, read, CrdKindTokyo, ITRFKindCnvBasis);
    const auto reply = testsupport::WhenShown<CrdRewriteDlg>([](CrdRewriteDlg *shown) {
        ExpectNothingClipped(shown);
        QStringList texts;
        for (const QLabel *label : shown->findChildren<QLabel *>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(ToQString("同じ点名の変換基準点が既に存在します。")))
            << texts.join(QChar('|')).toStdString();
        EXPECT_TRUE(
            texts.contains(ToQString("読み込んだ点を、同じ点名の別の点として追加しますか？")))
            << texts.join(QChar('|')).toStdString();
        // The labels are joined with no separator, so the word is caught even across two adjacent
        // labels.
        EXPECT_FALSE(texts.join(QString()).contains(ToQString("上書き")))
            << texts.join(QChar('|')).toStdString();
        EXPECT_EQ(textOf(shown, CrdRewriteDlg::IDC_KIND),
                  ToQString("変換基準点（変更されません）"));
        // Only the labels change; the title keeps its overwrite wording.
        EXPECT_EQ(shown->windowTitle(), ToQString("座標の上書きの確認"));
        static_cast<QPushButton *>(GetDlgItem(shown, IDYES))->click();
    });
    // Yes still answers Overwrite, whatever the wording.
    EXPECT_EQ(dialog.DoModal(), CrdRewriteDlg::Overwrite);
}

TEST(CDlgPointInputTest, ANameOfUserDefinedCharactersComesBackAsItWas) {
    // Runs of the reserved row F9, whose bytes would spell "\\", a wave dash and an accented
    // letter, show as the user-defined characters they are in the file; and such a name with a
    // character typed after it.
    struct Case {
        // Bytes handed to the dialog as the name.
        std::string name;
        // Text the name field is expected to show.
        const char8_t *shown;
        // Keys typed after the existing name; empty for the cases that only check the round trip.
        const char *typed;
        // Bytes expected back in the name after OK.
        std::string after;
    };
    const Case cases[] = {
        {"\xF9\xC1"
         "1",
         u8"\uE71C1", "",
         "\xF9\xC1"
         "1"},
        {"\xF9\xA4\xF9\x40\xF9\x5C"
         "1",
         u8"\uE6FF\uE69C\uE6B81", "",
         "\xF9\xA4\xF9\x40\xF9\x5C"
         "1"},
        {"\xF9\x84\xF9\x69"
         "1",
         u8"\uE6DF\uE6C51", "",
         "\xF9\x84\xF9\x69"
         "1"},
        {"\xF9\x84\xF9\x69"
         "1",
         u8"\uE6DF\uE6C51", "2",
         "\xF9\x84\xF9\x69"
         "12"},
    };
    for (const Case &c : cases) {
        // The case's bytes are printed as hex with any failure, so the failing case can be
        // identified.
        SCOPED_TRACE(HexBytes(c.name).Bytes());
        CDlgPointInput dialog;
        dialog.Value().name = CString(c.name);
        const auto reply = testsupport::WhenShown<CDlgPointInput>([&c](CDlgPointInput *shown) {
            auto *name = static_cast<QLineEdit *>(GetDlgItem(shown, CDlgPointInput::IDC_EDIT_NAME));
            EXPECT_EQ(name->text(), QString::fromUtf8(c.shown));
            // The cursor is moved to the end so typed keys append, giving the extra "2" in the
            // last case.
            name->end(false);
            QTest::keyClicks(name, QString::fromUtf8(c.typed));
            static_cast<QPushButton *>(GetDlgItem(shown, IDOK))->click();
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.Value().name.Bytes(), c.after);
    }
}

TEST(CDlgPointInputTest, ANameCp932CannotHoldIsRefused) {
    CDlgPointInput dialog;
    // The one scripted answer, OK, dismisses the refusal prompt; the test then checks that exactly
    // one prompt was asked.
    testsupport::ScriptedPrompts prompts({IDOK});
    const auto reply = testsupport::WhenShown<CDlgPointInput>([](CDlgPointInput *shown) {
        auto *name = static_cast<QLineEdit *>(GetDlgItem(shown, CDlgPointInput::IDC_EDIT_NAME));
        auto *ok = static_cast<QPushButton *>(GetDlgItem(shown, IDOK));
        name->setText(QString::fromUtf8(u8"点\U0001F600\u00E9"));
        ok->click();
        // After the refusal the dialog stays open for another try.
        EXPECT_TRUE(shown->isVisible());
        // A wave dash is one cp932 maps.
        name->setText(QString::fromUtf8(u8"点\u301C1"));
        ok->click();
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // Exactly one prompt means the second name passed with no further question.
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].first,
              CString("点名にシフトJISで表せない文字（U+1F600、U+00E9）があります。"));
    // The wave dash is handed back as the form shown here.
    EXPECT_EQ(dialog.Value().name, CString("点～1"));
}

} // namespace
