#include "platform/ui/QtText.h"

#include "platform/core/NativeText.h"
#include "platform/core/Path.h"

#include <QMimeData>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The bytes of a copied text, beside the text that shows them.
const char *const kCp932Mime = "application/x-zentrova-cp932";

// The characters of a text as shown, each in UTF-8 with its cp932 bytes.
using Characters = std::vector<std::pair<std::string, std::string>>;

// A path's characters as ToQPath shows them: as the operating system spells them, a byte that
// is no UTF-8 as the user-defined character that carries it, a "\" of the text (a separator)
// as "/".
Characters pathCharacters(const CString &path) {
    Characters characters;
    NativeText::VisitCharacters(path.Bytes(), NativeText::Kind::Path,
                                [&](std::string_view shown, std::string_view bytes) {
                                    const bool separator = bytes == "\\";
                                    characters.emplace_back(separator ? "/" : shown, bytes);
                                });
    return characters;
}

// The text of an edit that was given the characters: those kept from its start and its end
// keep their bytes, those in between are converted (and given in UTF-8 to typed).
template <typename Convert>
CString keptAround(const QString &text, const Characters &characters, Convert convert,
                   std::string *typed = nullptr) {
    const QByteArray utf8 = text.toUtf8();
    std::string_view rest(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    std::size_t front = 0;
    while (front < characters.size() && rest.starts_with(characters[front].first)) {
        rest.remove_prefix(characters[front].first.size());
        ++front;
    }
    std::size_t back = characters.size();
    while (back > front && rest.ends_with(characters[back - 1].first)) {
        rest.remove_suffix(characters[back - 1].first.size());
        --back;
    }
    std::string bytes;
    for (std::size_t i = 0; i < front; ++i)
        bytes += characters[i].second;
    bytes += convert(rest).Bytes();
    for (std::size_t i = back; i < characters.size(); ++i)
        bytes += characters[i].second;
    if (typed != nullptr)
        typed->assign(rest);
    return CString(std::move(bytes));
}

} // namespace

QString ToQString(const CString &cp932) {
    const std::string utf8 = ToUtf8(cp932);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString ToQString(const char *cp932) {
    return cp932 == nullptr ? QString() : ToQString(CString(cp932));
}

QString ToQPath(const CString &path) {
    std::string native;
    if (!Path::ToNative(path, native))
        return ToQString(path);
    std::string shown;
    for (const auto &character : pathCharacters(path))
        shown += character.first;
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

CString FromQPath(const QString &path, const CString &original) {
    return keptAround(path, pathCharacters(original),
                      [](std::string_view native) { return Path::FromNative(native); });
}

CString ToCString(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    return FromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString ToQText(const CString &text) {
    std::string utf8;
    NativeText::ToShownUtf8(text.Bytes(), NativeText::Kind::Name, false, utf8);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

CString FromQText(const QString &text, const CString &original, std::string *typed) {
    Characters characters;
    NativeText::VisitCharacters(original.Bytes(), NativeText::Kind::Name,
                                [&](std::string_view shown, std::string_view bytes) {
                                    characters.emplace_back(shown, bytes);
                                });
    return keptAround(
        text, characters, [](std::string_view utf8) { return FromUtf8(utf8); }, typed);
}

void SetMimeText(QMimeData *data, const CString &text) {
    data->setText(ToQText(text));
    data->setData(QString::fromLatin1(kCp932Mime),
                  QByteArray(text.Bytes().data(), static_cast<qsizetype>(text.Bytes().size())));
}

CString MimeText(const QMimeData *data) {
    const QString text = data->text();
    const QString format = QString::fromLatin1(kCp932Mime);
    if (data->hasFormat(format)) {
        const QByteArray bytes = data->data(format);
        const CString given(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if (ToQText(given) == text)
            return given;
    }
    return ToCString(text);
}
