/*
 * Drives the three installation dialogs (boundary, EDX and parameter) through their controls,
 * found by control id, with scripted answers for the file chooser and the message boxes. The
 * checks cover the titles, when OK and the browse buttons are enabled, what lands under the
 * install folder, and which prompts appear. The fixture gives each test a temporary folder with
 * "source" and "install" beneath it, a copy operation the tests can make fail per file, and a
 * chooser that replays queued answers and records the titles and filters it was asked with. A last
 * test only renders each dialog and checks that no text is clipped.
 */
#include "pallomir/ui/CADBFileCopyDlg.h"
#include "pallomir/ui/CEDXFileCopyDlg.h"
#include "pallomir/ui/CPrmFileCopyDlg.h"
#include "pallomir/ui/FileChooser.h"
#include "pallomir/ui/FileCopyForm.h"
#include "pallomir/ui/JCnvPrmFileCopier.h"
#include "pallomir/ui/JFileCopier.h"
#include "pallomir/ui/tests/DataFolders.h"
#include "platform/core/Path.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/QtText.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedChooser.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TextForms.h"
#include "tests/support/WhenShown.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedChooser;
using testsupport::Utf8Bytes;

// qobject_cast yields null when the id names no widget of type T, so a wrong id or type shows up
// as a null dereference in the caller.
template <class T> T *Control(QWidget *dialog, int id) {
    return qobject_cast<T *>(GetDlgItem(dialog, id));
}

QPushButton *Ok(QWidget *dialog) { return Control<QPushButton>(dialog, IDOK); }

// Clicking, rather than setting the check state, also emits the button's clicked signal, as a
// user's click does.
void Choose(QWidget *dialog, int radioId) { Control<QRadioButton>(dialog, radioId)->click(); }

class FileCopyDlgTest : public testsupport::TempFolderTest {
  protected:
    CString install() const { return path("install"); }
    CString source() const { return path("source"); }
    std::filesystem::path sourceDir() const { return m_dir / "source"; }
    // Tests put file names into copy.failing to make the copy of just those files fail.
    RecordingCopy copy;
    ScriptedChooser chooser;
};

// An EDX dialog whose copier finds the floppy disk in a test folder.
class FloppyEdxDlg : public CEDXFileCopyDlg {
  public:
    FloppyEdxDlg(const CString &install, CString floppy)
        : CEDXFileCopyDlg(install), m_floppy(std::move(floppy)) {}

  protected:
    // The copier reports m_floppy as the floppy folder, so the floppy source reads from a test
    // folder instead of a drive.
    JEdxFileCopier *createCopier() override {
        struct Copier : JEdxFileCopier {
            Copier(IFileCopyOperation *op, CString f) : JEdxFileCopier(op), floppy(std::move(f)) {}
            CString getFloppyFolder() const override { return floppy; }
            CString floppy;
        };
        return new Copier(m_operation, m_floppy);
    }

  private:
    CString m_floppy;
};

// The boundary dialog starts on the folder source with an empty edit, so OK is off and only the
// folder browse button is on.
TEST_F(FileCopyDlgTest, BoundaryDialogEnablesOkForATypedOrBrowsedSource) {
    CADBFileCopyDlg dialog(install());
    dialog.SetFileChooser(&chooser);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), ToQString("行政界・海岸線(面)ファイルのインストール"));
    EXPECT_TRUE(Control<QRadioButton>(&dialog, FileCopyForm::IDC_RADIO_FOLDER)->isChecked());
    EXPECT_FALSE(Ok(&dialog)->isEnabled());
    EXPECT_EQ(Ok(&dialog)->text(), ToQString("コピー実行(&E)"));
    EXPECT_TRUE(GetDlgItem(&dialog, FileCopyForm::IDC_BTN_REF_FOLDER)->isEnabled());
    EXPECT_FALSE(GetDlgItem(&dialog, FileCopyForm::IDC_BTN_REF_FILE)->isEnabled());

    // A path typed by hand is as good as one browsed for.
    auto *folderEdit = Control<QLineEdit>(&dialog, FileCopyForm::IDC_EDIT_FOLDER);
    // keyClicks types one character at a time, so the edit's change signals fire as they would for
    // a user.
    QTest::keyClicks(folderEdit, QStringLiteral("/tmp"));
    EXPECT_TRUE(Ok(&dialog)->isEnabled());
    // An edit holding only blanks counts as empty, because the form reads the edits trimmed.
    folderEdit->setText(QStringLiteral("  "));
    EXPECT_FALSE(Ok(&dialog)->isEnabled());

    // The chooser returns the queued answer and records the title it was shown with.
    chooser.answers = {source()};
    Control<QPushButton>(&dialog, FileCopyForm::IDC_BTN_REF_FOLDER)->click();
    EXPECT_EQ(folderEdit->text(), ToQString(source()));
    EXPECT_EQ(chooser.titles.back(), "フォルダの参照");
    EXPECT_TRUE(Ok(&dialog)->isEnabled());

    // With the file source chosen, the empty file edit turns OK off, and the folder browse button
    // follows its own radio button and goes off.
    Choose(&dialog, FileCopyForm::IDC_RADIO_FILE);
    EXPECT_FALSE(Ok(&dialog)->isEnabled());
    EXPECT_FALSE(GetDlgItem(&dialog, FileCopyForm::IDC_BTN_REF_FOLDER)->isEnabled());
    chooser.answers = {source() + "/N03-13A-01.txt"};
    Control<QPushButton>(&dialog, FileCopyForm::IDC_BTN_REF_FILE)->click();
    EXPECT_EQ(chooser.titles.back(), "行政界ファイルの選択");
    EXPECT_EQ(chooser.filters.back(), "国土数値情報 行政界・海岸線(面)ファイル (*.txt)|*.txt||");
    EXPECT_TRUE(Ok(&dialog)->isEnabled());
    // A cancelled browse leaves the edit alone.
    chooser.answers = {""};
    Control<QPushButton>(&dialog, FileCopyForm::IDC_BTN_REF_FILE)->click();
    EXPECT_EQ(Control<QLineEdit>(&dialog, FileCopyForm::IDC_EDIT_FILE)->text(),
              ToQString(source() + "/N03-13A-01.txt"));
}

// Each name is tried twice, first chosen through the browse button and then typed. Names whose
// bytes are not valid UTF-8 are tried only as chosen.
TEST_F(FileCopyDlgTest, TheChosenOrTypedFolderIsCopiedFromWhateverItsNameHolds) {
    // Names whose characters cp932 holds only as look-alikes, or lacks, each beside the folder
    // of its look-alike; names that are no UTF-8 (a Windows zip unpacked as it stands: cp932
    // 測点, 現場ｱ), which can only be chosen, beside the folder of their bytes as UTF-8 (U+FFFD).
    const std::string names[] = {Utf8Bytes(u8"現場〜A"),
                                 Utf8Bytes(u8"2024年4月〜6月"),
                                 Utf8Bytes(u8"図面−1"),
                                 Utf8Bytes(u8"現場😀"),
                                 Utf8Bytes(u8"ハ\u309A"),
                                 Utf8Bytes(u8"‖—¢£¬¥"),
                                 Utf8Bytes(u8"𠮷田"),
                                 "a\\b",
                                 Utf8Bytes(u8"\uE69C1"),
                                 Utf8Bytes(u8"現場 A"),
                                 Utf8Bytes(u8"ﾃﾞｰﾀ\u3000"),
                                 "測点",
                                 "現場ｱ",
                                 "bad\xFF"};
    const std::string lookAlikes[] = {Utf8Bytes(u8"現場～A"), Utf8Bytes(u8"2024年4月～6月"),
                                      Utf8Bytes(u8"図面－1")};
    for (const bool typed : {false, true}) {
        for (const std::string &name : names) {
            // fromUtf8 replaces invalid sequences, so utf8 differs from name exactly when name is
            // not valid UTF-8.
            const std::string utf8 =
                QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toStdString();
            // A QLineEdit can hold only valid text, so such a name cannot be typed as it stands.
            if (utf8 != name && typed)
                continue;
            // A decoy holding "look-alike" sits in the folder that the replaced name would lead
            // to. The check at the end, that the installed file holds name, proves the copy read
            // the real folder.
            if (utf8 != name)
                PutFile(sourceDir() / utf8, "N03-13A-01.txt", "look-alike");
            SCOPED_TRACE(name + (typed ? " typed" : " chosen"));
            const std::filesystem::path folder = sourceDir() / name;
            // The file's contents are its folder's name, so the installed bytes tell which folder
            // was copied.
            PutFile(folder, "N03-13A-01.txt", name);
            // Clearing install each round keeps a file from an earlier name from passing the
            // check.
            std::filesystem::remove_all(m_dir / "install");
            CADBFileCopyDlg dialog(install());
            dialog.SetFileCopyOperation(&copy);
            dialog.SetFileChooser(&chooser);
            dialog.show();
            auto *edit = Control<QLineEdit>(&dialog, FileCopyForm::IDC_EDIT_FOLDER);
            if (typed) {
                // Only ASCII blanks are added around the path. The trailing ideographic space of
                // one name must still reach the copy, since that folder has to be found.
                std::string spaced = " ";
                spaced += folder.string();
                spaced += ' ';
                edit->setText(QString::fromStdString(spaced));
            } else {
                chooser.answers = {Path::FromNative(folder.string())};
                Control<QPushButton>(&dialog, FileCopyForm::IDC_BTN_REF_FOLDER)->click();
                // A valid name must show in the edit byte for byte. Any other must show without
                // replacement characters.
                if (utf8 == name)
                    EXPECT_EQ(edit->text().toStdString(), folder.string());
                else
                    EXPECT_FALSE(edit->text().contains(QChar::ReplacementCharacter));
            }
            // Every message box is answered with IDOK, and an empty prompts.asked afterwards means
            // a successful copy raised none.
            testsupport::ScriptedPrompts prompts({IDOK});
            Ok(&dialog)->click();
            EXPECT_TRUE(prompts.asked.empty());
            EXPECT_EQ(testsupport::ReadFileBytes(m_dir / "install/mlitksj/N03-13A-01.txt"), name);
        }
    }
}

// An empty source folder gets one message, and the dialog stays open and enabled. With two files,
// one of them failing, one exclamation box lists the failed name, and the dialog closes accepted,
// recording only the file that was copied.
TEST_F(FileCopyDlgTest, BoundaryDialogCopiesAndClosesOnlyWhenSomethingWasCopied) {
    MakeFolder(sourceDir(), "");
    CADBFileCopyDlg dialog(install());
    dialog.SetFileCopyOperation(&copy);
    dialog.show();
    Control<QLineEdit>(&dialog, FileCopyForm::IDC_EDIT_FOLDER)->setText(ToQString(source()));
    {
        testsupport::ScriptedPrompts prompts({IDOK});
        Ok(&dialog)->click();
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].first,
                  "指定されたフォルダに行政界・海岸線(面)ファイルが１つもなかった"
                  "ため、コピーされませんでした。");
        EXPECT_TRUE(dialog.isVisible());
        // The dialog is enabled again after the copy, even though the handler ended without
        // copying.
        EXPECT_TRUE(dialog.isEnabled());
    }
    PutFile(sourceDir(), "N03-13A-01.txt", "a");
    PutFile(sourceDir(), "N03-13A-02.txt", "b");
    copy.failing = {"N03-13A-02.txt"};
    {
        testsupport::ScriptedPrompts prompts({IDOK});
        Ok(&dialog)->click();
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].second, MB_ICONEXCLAMATION);
        EXPECT_NE(prompts.asked[0].first.Find("N03-13A-02.txt\n    コピーに失敗しました"), -1);
    }
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(dialog.GetCopiedFileSize(), 1u);
    EXPECT_EQ(dialog.GetCopiedFileName(0), "N03-13A-01.txt");
    // The copied path is recorded relative to the source folder, here just the file name.
    EXPECT_EQ(dialog.GetCopiedFilePath(0), "N03-13A-01.txt");
    EXPECT_TRUE(exists("install/mlitksj/N03-13A-01.txt"));
}

// The source folder is never created, so the single-file copy fails. The failure is reported, the
// dialog stays open and nothing is recorded.
TEST_F(FileCopyDlgTest, BoundaryDialogReportsAFailedSingleCopyAndStaysOpen) {
    CADBFileCopyDlg dialog(install());
    dialog.SetFileCopyOperation(&copy);
    dialog.show();
    Choose(&dialog, FileCopyForm::IDC_RADIO_FILE);
    Control<QLineEdit>(&dialog, FileCopyForm::IDC_EDIT_FILE)
        ->setText(ToQString(source() + "/N03-13A-01.txt"));
    testsupport::ScriptedPrompts prompts({IDOK});
    Ok(&dialog)->click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_NE(prompts.asked[0].first.Find("コピーに失敗しました"), -1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.GetCopiedFileSize(), 0u);
}

// The floppy source is chosen at the start and needs no edit, so OK is on at once. Each file goes
// to a folder named by its version and by the part of its name before the dash: 5339-01.edx with
// Ver.1.9 lands in edx1.9/5339.
TEST_F(FileCopyDlgTest, EdxDialogCopiesFromFloppyFolderOrFile) {
    PutFile(m_dir, "floppy/5339/5339-01.edx", EdxBytes("Ver.1.9"));
    PutFile(m_dir, "floppy/5340/5340.edx", EdxBytes("Ver.1.10"));
    FloppyEdxDlg dialog(install(), path("floppy"));
    dialog.SetFileCopyOperation(&copy);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), ToQString("EDXデータファイルのインストール"));
    EXPECT_TRUE(Control<QRadioButton>(&dialog, CEDXFileCopyDlg::IDC_RADIO_FD)->isChecked());
    EXPECT_TRUE(Ok(&dialog)->isEnabled());
    EXPECT_FALSE(GetDlgItem(&dialog, FileCopyForm::IDC_BTN_REF_FOLDER)->isEnabled());
    Ok(&dialog)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(dialog.GetCopiedFileSize(), 2u);
    EXPECT_EQ(dialog.GetCopiedFilePath(0), path("floppy/5339/5339-01.edx"));
    EXPECT_EQ(dialog.GetCopiedFileName(1), "5340.edx");
    EXPECT_EQ(dialog.GetCopiedVerStr(), "1.10");
    EXPECT_TRUE(exists("install/edx1.9/5339/5339-01.edx"));

    // A folder without EDX files: told so, the dialog stays.
    FloppyEdxDlg second(install(), "");
    second.SetFileCopyOperation(&copy);
    second.show();
    Choose(&second, FileCopyForm::IDC_RADIO_FOLDER);
    EXPECT_FALSE(Ok(&second)->isEnabled());
    MakeFolder(m_dir, "empty");
    Control<QLineEdit>(&second, FileCopyForm::IDC_EDIT_FOLDER)->setText(ToQString(path("empty")));
    {
        testsupport::ScriptedPrompts prompts({IDOK});
        Ok(&second)->click();
        ASSERT_EQ(prompts.asked.size(), 1u);
        // Only the first 40 units of the message are compared.
        EXPECT_EQ(prompts.asked[0].first.Left(40),
                  CString("指定されたフォルダにTrelvic/EDXファイルが１つもなかったため").Left(40));
    }
    EXPECT_TRUE(second.isVisible());

    // One file, with the second-level name -00 the generation writes.
    PutFile(sourceDir(), "5341-00.edx", EdxBytes("Ver.2.0"));
    // Traced the same way, 5341-00.edx with Ver.2.0 lands in edx2.0/5341.
    Choose(&second, FileCopyForm::IDC_RADIO_FILE);
    Control<QLineEdit>(&second, FileCopyForm::IDC_EDIT_FILE)
        ->setText(ToQString(source() + "/5341-00.edx"));
    Ok(&second)->click();
    EXPECT_EQ(second.result(), QDialog::Accepted);
    EXPECT_EQ(second.GetCopiedVerStr(), "2.0");
    EXPECT_TRUE(exists("install/edx2.0/5341/5341-00.edx"));
}

// The parameter dialog starts on copy kind 1 with the versioned check box ticked.
TEST_F(FileCopyDlgTest, ParameterDialogIsNeverLeftDisabled) {
    PutFile(sourceDir(), "TKY2JGD.par", ParBytes("Ver.2.1.1"));
    CPrmFileCopyDlg dialog(install());
    dialog.SetFileCopyOperation(&copy);
    dialog.show();
    EXPECT_EQ(dialog.GetCopyKind(), 1);
    EXPECT_TRUE(Control<QCheckBox>(&dialog, CPrmFileCopyDlg::IDC_CHECK_VERSIONED)->isChecked());
    // Both browse buttons stay enabled whatever the source.
    EXPECT_TRUE(GetDlgItem(&dialog, FileCopyForm::IDC_BTN_REF_FOLDER)->isEnabled());
    EXPECT_TRUE(GetDlgItem(&dialog, FileCopyForm::IDC_BTN_REF_FILE)->isEnabled());

    // OK with the edit left empty (Enter reaches OnOK) ends the handler; the dialog works on.
    dialog.accept();
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_TRUE(dialog.isVisible());
    Choose(&dialog, FileCopyForm::IDC_RADIO_FILE);
    dialog.accept();
    EXPECT_TRUE(dialog.isEnabled());
    // The CD-ROM question answered with Cancel.
    Choose(&dialog, CPrmFileCopyDlg::IDC_RADIO_CDROM);
    EXPECT_EQ(dialog.GetCopyKind(), 0);
    EXPECT_TRUE(Ok(&dialog)->isEnabled());
    bool asked = false;
    const auto reply = testsupport::WhenShown<QMessageBox>([&asked](QMessageBox *box) {
        asked = true;
        box->button(QMessageBox::Cancel)->click();
    });
    Ok(&dialog)->click();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_TRUE(dialog.isVisible());

    Choose(&dialog, FileCopyForm::IDC_RADIO_FOLDER);
    Control<QLineEdit>(&dialog, FileCopyForm::IDC_EDIT_FOLDER)->setText(ToQString(source()));
    Ok(&dialog)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.isEnabled());
    // With versioning on, the file goes to a folder named by the version inside it: Ver.2.1.1
    // leads to par2.1.1.
    EXPECT_TRUE(exists("install/par2.1.1/TKY2JGD.par"));

    // Unversioned, into the installation folder itself.
    CPrmFileCopyDlg flat(install());
    flat.SetFileCopyOperation(&copy);
    flat.show();
    Control<QCheckBox>(&flat, CPrmFileCopyDlg::IDC_CHECK_VERSIONED)->setChecked(false);
    Choose(&flat, FileCopyForm::IDC_RADIO_FILE);
    Control<QLineEdit>(&flat, FileCopyForm::IDC_EDIT_FILE)
        ->setText(ToQString(source() + "/TKY2JGD.par"));
    Ok(&flat)->click();
    EXPECT_EQ(flat.result(), QDialog::Accepted);
    EXPECT_TRUE(exists("install/TKY2JGD.par"));
}

// Each dialog is shown at a fixed install path and saved as a screenshot. Every one must then
// render all its text unclipped.
TEST(FileCopyDlgScreenshots, EachDialogRendersItsJapaneseText) {
    CADBFileCopyDlg adb("/tmp");
    adb.show();
    SaveScreenshot(&adb, "CADBFileCopyDlg.png");
    CEDXFileCopyDlg edx("/tmp");
    edx.show();
    SaveScreenshot(&edx, "CEDXFileCopyDlg.png");
    CPrmFileCopyDlg prm("/tmp");
    prm.show();
    SaveScreenshot(&prm, "CPrmFileCopyDlg.png");

    for (QWidget *dialog : std::initializer_list<QWidget *>{&adb, &edx, &prm})
        ExpectNothingClipped(dialog);
}

} // namespace
