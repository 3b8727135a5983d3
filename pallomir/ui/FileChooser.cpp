/*
 * Picks folders and files through Qt dialogs behind IFileChooser, so callers can swap in another
 * chooser. Each Choose method treats its path argument as both the starting place and the result:
 * on cancel it returns false and leaves the argument alone. On success the argument is overwritten
 * through FromQPath. Windows-style filters of the form "description|pattern|...|" are turned into
 * Qt's ";;"-separated form, and Default hands out one shared instance.
 */
#include "pallomir/ui/FileChooser.h"

#include "platform/ui/QtText.h"

#include <QFileDialog>
#include <QStringList>

IFileChooser::~IFileChooser() = default;

// The base version always answers as if cancelled, so a chooser that does not override it leaves
// the path unchanged.
bool IFileChooser::ChooseSaveFile(QWidget *, const CString &, const CString &, const CString &,
                                  CString &) {
    return false;
}

bool QtFileChooser::ChooseFolder(QWidget *owner, const CString &title, CString &folder) {
    const QString chosen =
        QFileDialog::getExistingDirectory(owner, ToQString(title), ToQPath(folder));
    if (chosen.isEmpty())
        return false;
    folder = FromQPath(chosen, folder);
    return true;
}

bool QtFileChooser::ChooseFile(QWidget *owner, const CString &title, const CString &filter,
                               const CString &defaultExt, CString &path) {
    // A dialog object is used instead of the static helper so a default suffix can be set.
    QFileDialog dialog(owner, ToQString(title), ToQPath(path), ToQtFilter(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(ToQString(defaultExt));
    // Accepting with no selected file also counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = FromQPath(dialog.selectedFiles().first(), path);
    return true;
}

bool QtFileChooser::ChooseSaveFile(QWidget *owner, const CString &title, const CString &filter,
                                   const CString &defaultExt, CString &path) {
    QFileDialog dialog(owner, ToQString(title), ToQPath(path), ToQtFilter(filter));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(ToQString(defaultExt));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = FromQPath(dialog.selectedFiles().first(), path);
    return true;
}

// A function-local static, built on first use and shared by every caller.
QtFileChooser &QtFileChooser::Default() {
    static QtFileChooser chooser;
    return chooser;
}

// Keeps only the descriptions and drops the patterns. Example: "CSV (*.csv)|*.csv|All (*.*)|*.*||"
// splits into six parts; i = 0 and 2 add the descriptions, and the empty part at i = 4 is skipped.
// The result is "CSV (*.csv);;All (*.*)".
QString QtFileChooser::ToQtFilter(const CString &filter) {
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList descriptions;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (!parts[i].isEmpty())
            descriptions << parts[i];
    }
    return descriptions.join(QStringLiteral(";;"));
}
