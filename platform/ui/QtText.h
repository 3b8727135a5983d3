#pragma once

#include "platform/core/CString.h"

#include <QString>

#include <string>

class QMimeData;

// Text crosses into Qt only here: cp932 bytes <-> QString through iconv's "CP932".
// Bytes that do not convert become U+FFFD; characters that do not convert back become '?'.
QString ToQString(const CString &cp932);
// A null pointer gives the empty string.
QString ToQString(const char *cp932);
CString ToCString(const QString &text);

// Paths cross into Qt only here, as the operating system spells them (Path::ToNative and
// Path::FromNative), never through ToQString and ToCString: a byte that is no UTF-8 shows as
// the user-defined character that carries it. A path that does not convert is given as
// ToQString gives it. FromQPath takes the text of an edit that was given ToQPath(original): the
// characters kept from the start and the end of original keep its bytes, so that a path shown
// comes back exactly, also one that holds bytes that are no UTF-8; the rest is converted as the
// operating system spells it.
QString ToQPath(const CString &path);
CString FromQPath(const QString &path, const CString &original = CString());

// Names and texts a user sees and edits (point names, the cells of a grid) cross into Qt here,
// as a cp932 file holds them (NativeText::Kind::Name): every user-defined character, one of the
// reserved row too, as itself.
QString ToQText(const CString &text);
// The text of an edit that was given ToQText(original): the characters kept from the start and
// the end of original keep its bytes, so that an unchanged text comes back exactly; those typed
// in between come as ToCString gives them, and typed (when given) holds them in UTF-8.
CString FromQText(const QString &text, const CString &original, std::string *typed = nullptr);
// A text copied or dragged: shown as ToQText, with its bytes beside, so that the program takes
// back exactly what it gave; text from another program comes as ToCString gives it.
void SetMimeText(QMimeData *data, const CString &text);
CString MimeText(const QMimeData *data);
