/*
 * Keeps a table of third-level mesh cells, each with a gamma and a delta value. It reads and
 * writes the table as a text file: a header line, a version line, then one "code,gamma,delta" line
 * per cell. T2JErrIdx holds one cell and, after CalcPntXY, its four corners on a projection plane.
 * A cell is a mesh cell for the TKY2JGD and PATCHJGD types, and otherwise a fixed 150 by 225
 * second cell from its south-west corner. T2JErrIdxTbl keeps cells in the order appended, with the
 * range of their south-west corners, and answers bounds, value ranges and totals. Writing refuses
 * a table that would not read back the same, and reading stops at the first bad cell line.
 */
#include "veltrane/model/T2JErrIdx.h"

#include "exchange/Dorrimet/PlaneArea.h"
#include "exchange/Pomtrek/ReadTextFile.h"
#include "kernels/Grisveld/Projection.h"
#include "kernels/Lunmarg/Angle.h"
#include "platform/core/CException.h"
#include "platform/core/CStdioFile.h"
#include "platform/core/Numbers.h"
#include "platform/core/Path.h"
#include "platform/core/PendingFiles.h"
#include "veltrane/database/Veltrane.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// The second line of a file: this text, a blank and the parameter version.
constexpr char kVersionPrefix[] = "TKY2JGD parameter";
// sizeof counts the closing NUL, so this is 17 characters.
constexpr int kVersionPrefixLength = sizeof kVersionPrefix - 1;
// The longest version text whose written line the reader still splits.
constexpr int kVersionMax = ReadTextFile::LINE_LIMIT - kVersionPrefixLength - 1;
// What may end the version line and is no part of the version: white space and commas.
constexpr char kVersionEnd[] = " \t\n\v\f\r,";

// Cell of the semi-dynamic indexes: five by five third-level meshes.
constexpr int kSemiDynCellLat = 150;
// In seconds of arc: a third-level mesh is 30 by 45 seconds, so five of them make 150 by 225.
constexpr int kSemiDynCellLon = 225;

bool isMeshCell(JCnvPrmFileType type) {
    return type == CNVPRM_TYPE_TKY2JGD || type == CNVPRM_TYPE_PATCHJGD;
}

bool keepableValue(double value) {
    return std::isfinite(value) && std::fabs(value) <= T2JErrIdxTbl::kValueLimit;
}

// A mesh code whose text reads back as the same code.
bool keepableCode(const JMeshCode &code) {
    // Refused when the text is not a number, not a third-level code, or a number whose rebuilt
    // code differs from this one.
    int value = 0;
    if (!ParseInt(code.GetCodeStr().Bytes(), value) || !JMeshCode::IsMeshCode3(value))
        return false;
    JMeshCode back;
    back.SetMeshCode3(static_cast<UINT>(value));
    return back == code;
}

// Byte by byte: a line end after a lead byte still ends the line, and a NUL cuts it.
bool keepableVersion(const CString &version) {
    // Given with its length so that the NUL stays in the set; a version longer than kVersionMax is
    // refused as well.
    constexpr std::string_view lineEnds("\n\r\x1a\0", 4);
    return version.GetLength() <= kVersionMax &&
           version.Bytes().find_first_of(lineEnds) == std::string::npos;
}

// The rest of the current line, its fields joined again by their commas.
CString restOfLine(ReadCSVFile &file) {
    CString line, field;
    bool first = true;
    // Fields come back without the commas between them; an empty line gives an empty text.
    while (file.readStringEx(&field) != DIV_NOFIELD) {
        if (!first)
            line += ',';
        line += field;
        first = false;
    }
    return line;
}

// A number field of an index line; false with the reason.
bool readValue(ReadCSVFile &file, const char *what, double &value, CString &reason) {
    const FIELD_FAULT fault = file.readRealField(&value, false);
    if (fault != FIELD_OK) {
        reason = FileStop::FieldReason(what, fault, DivisionString::NUMBER_MAX);
        return false;
    }
    // Rejects infinities, NaN and values past T2JErrIdxTbl::kValueLimit, which WriteEDXFile
    // refuses too.
    if (!keepableValue(value)) {
        reason.Format("%sが大きすぎます。", what);
        return false;
    }
    return true;
}

// The current line as an index: a third-level mesh code and two numbers in range, then nothing
// but empty or blank fields. False with the reason.
bool readIndexLine(ReadCSVFile &file, JMeshCode &code, double &gamma, double &delta,
                   CString &reason) {
    // A line the reader could not use carries the reader's own reason.
    if (file.isLineUnusable()) {
        reason = file.GetStopReason();
        return false;
    }
    int value = 0;
    const FIELD_FAULT fault = file.readIntField(&value);
    if (fault != FIELD_OK) {
        reason = FileStop::FieldReason("メッシュコード", fault, DivisionString::NUMBER_MAX);
        return false;
    }
    if (!JMeshCode::IsMeshCode3(value)) {
        reason = "メッシュコードが3次メッシュのコードではありません。";
        return false;
    }
    // Gamma is read before delta, and the first to fail gives the reason.
    if (!readValue(file, "ガンマ値", gamma, reason) || !readValue(file, "デルタ値", delta, reason))
        return false;
    CString extra;
    // Reads to the end of the line, where empty fields and blank text pass. So "code,1.23,4.56,, "
    // is taken, while any other text, or any other fault, refuses the line.
    for (FIELD_FAULT rest;
         (rest = file.readTextField(ReadTextFile::LINE_LIMIT, &extra)) != FIELD_MISSING;) {
        if (rest != FIELD_EMPTY && (rest != FIELD_OK || !extra.Trim().IsEmpty())) {
            reason = "デルタ値の後に余分な値があります。";
            return false;
        }
    }
    // Set only once the whole line has passed, so a refused line leaves code as it was.
    code.SetMeshCode3(static_cast<UINT>(value));
    return true;
}

} // namespace

// ---- T2JErrIdx

T2JErrIdx::T2JErrIdx(const JMeshCode &code, double gamma, double delta)
    : m_code(code), m_gamma(gamma), m_delta(delta) {}

// The four corner getters give what CalcPntXY last stored.
void T2JErrIdx::GetNWCrd(double *x, double *y) const {
    *x = m_nwX;
    *y = m_nwY;
}

void T2JErrIdx::GetNECrd(double *x, double *y) const {
    *x = m_neX;
    *y = m_neY;
}

void T2JErrIdx::GetSWCrd(double *x, double *y) const {
    *x = m_swX;
    *y = m_swY;
}

void T2JErrIdx::GetSECrd(double *x, double *y) const {
    *x = m_seX;
    *y = m_seY;
}

void T2JErrIdx::GetSWCrdSec(int *lat, int *lon) const { m_code.GetSWCrdSec(lat, lon); }

void T2JErrIdx::GetNECrdSec(int *lat, int *lon) const { m_code.GetNECrdSec(lat, lon); }

// For a type other than the two mesh types, this gives 150 and 225 whatever the code.
void T2JErrIdx::GetCellSizeSec(JCnvPrmFileType type, int *dLat, int *dLon) const {
    if (isMeshCell(type)) {
        m_code.GetInterval(dLat, dLon);
        return;
    }
    *dLat = kSemiDynCellLat;
    *dLon = kSemiDynCellLon;
}

// Offsets are in seconds from the south-west corner; gives false without a projection or when
// BLtoXY fails.
bool T2JErrIdx::GetCrdFromSW(const Projection *proj, int dLat, int dLon, double *x,
                             double *y) const {
    if (proj == nullptr)
        return false;
    const double B = (m_code.GetLatSec() + dLat) / Angle::m_RI;
    const double L = (m_code.GetLonSec() + dLon) / Angle::m_RI;
    return proj->BLtoXY(B, L, x, y);
}

bool T2JErrIdx::CalcPntXY(const Projection *proj, JCnvPrmFileType type) {
    double nw[2], ne[2], sw[2], se[2];
    bool ok;
    // The && chain stops at the first corner that fails. The members are written only when all
    // four succeeded, so a failure keeps the former corners.
    if (isMeshCell(type)) {
        ok = m_code.GetNWCrd(proj, &nw[0], &nw[1]) && m_code.GetNECrd(proj, &ne[0], &ne[1]) &&
             m_code.GetSWCrd(proj, &sw[0], &sw[1]) && m_code.GetSECrd(proj, &se[0], &se[1]);
    } else {
        // NW is 150 seconds north of the south-west corner, NE 150 north and 225 east, SE 225
        // east.
        ok = GetCrdFromSW(proj, kSemiDynCellLat, 0, &nw[0], &nw[1]) &&
             GetCrdFromSW(proj, kSemiDynCellLat, kSemiDynCellLon, &ne[0], &ne[1]) &&
             GetCrdFromSW(proj, 0, 0, &sw[0], &sw[1]) &&
             GetCrdFromSW(proj, 0, kSemiDynCellLon, &se[0], &se[1]);
    }
    if (!ok)
        return false;
    m_nwX = nw[0];
    m_nwY = nw[1];
    m_neX = ne[0];
    m_neY = ne[1];
    m_swX = sw[0];
    m_swY = sw[1];
    m_seX = se[0];
    m_seY = se[1];
    return true;
}

// ---- T2JErrIdxTbl

T2JErrIdxTbl::~T2JErrIdxTbl() = default;

// Replaces every member with that of a default-constructed table, path and version included.
void T2JErrIdxTbl::Clear() { *this = T2JErrIdxTbl(); }

void T2JErrIdxTbl::Append(const T2JErrIdx &index) {
    int lat = 0, lon = 0;
    index.GetSWCrdSec(&lat, &lon);
    // The first cell sets the range and later ones only widen it; it covers south-west corners
    // only.
    if (m_indexes.empty()) {
        m_latMin = m_latMax = lat;
        m_lonMin = m_lonMax = lon;
    } else {
        m_latMin = std::min(m_latMin, lat);
        m_latMax = std::max(m_latMax, lat);
        m_lonMin = std::min(m_lonMin, lon);
        m_lonMax = std::max(m_lonMax, lon);
    }
    m_indexes.push_back(index);
}

const T2JErrIdx *T2JErrIdxTbl::GetData(unsigned i) const {
    // Null for an index past the end.
    return i < m_indexes.size() ? &m_indexes[i] : nullptr;
}

CString T2JErrIdxTbl::GetFileName() const { return Path::FileName(m_filePath); }

void T2JErrIdxTbl::GetMinMaxSec(int *latMin, int *lonMin, int *latMax, int *lonMax) const {
    *latMin = m_latMin;
    *lonMin = m_lonMin;
    *latMax = m_latMax;
    *lonMax = m_lonMax;
}

bool T2JErrIdxTbl::GetMinMax(const PlaneArea *zone, double *xmin, double *ymin, double *xmax,
                             double *ymax, bool extend, JCnvPrmFileType type) const {
    // An empty table gives true with the outputs untouched; a null zone gives false.
    if (m_indexes.empty())
        return true;
    if (zone == nullptr)
        return false;
    // The north-east corner of the highest cells, not their south-west corner.
    int latNE = m_latMax, lonNE = m_lonMax;
    // Mesh cells whose highest south-west latitude is 129600 seconds reach 129630.
    for (const T2JErrIdx &index : m_indexes) {
        int lat = 0, lon = 0, dLat = 0, dLon = 0;
        index.GetSWCrdSec(&lat, &lon);
        index.GetCellSizeSec(type, &dLat, &dLon);
        latNE = std::max(latNE, lat + dLat);
        lonNE = std::max(lonNE, lon + dLon);
    }
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!zone->BLtoXY(m_latMin / Angle::m_RI, m_lonMin / Angle::m_RI, &x1, &y1) ||
        !zone->BLtoXY(latNE / Angle::m_RI, lonNE / Angle::m_RI, &x2, &y2))
        return false;
    // With extend, the caller's box is widened; otherwise it is replaced. The minimum corner
    // projects to (x1, y1) and the maximum to (x2, y2).
    if (extend) {
        *xmin = std::min(*xmin, x1);
        *ymin = std::min(*ymin, y1);
        *xmax = std::max(*xmax, x2);
        *ymax = std::max(*ymax, y2);
    } else {
        *xmin = x1;
        *ymin = y1;
        *xmax = x2;
        *ymax = y2;
    }
    return true;
}

bool T2JErrIdxTbl::GetMinMaxValue(double *gammaMin, double *gammaMax, double *deltaMin,
                                  double *deltaMax, bool extend) const {
    // With extend, the caller's values are the starting range. Without it the first cell seeds the
    // range, and an empty table leaves the outputs untouched.
    bool set = extend;
    for (const T2JErrIdx &index : m_indexes) {
        const double g = index.GetGamma(), d = index.GetDelta();
        if (!set) {
            *gammaMin = *gammaMax = g;
            *deltaMin = *deltaMax = d;
            set = true;
            continue;
        }
        *gammaMin = std::min(*gammaMin, g);
        *gammaMax = std::max(*gammaMax, g);
        *deltaMin = std::min(*deltaMin, d);
        *deltaMax = std::max(*deltaMax, d);
    }
    return true;
}

unsigned T2JErrIdxTbl::GetGammaTotal(double *sum) const {
    double total = 0.0;
    for (const T2JErrIdx &index : m_indexes)
        total += index.GetGamma();
    *sum = total;
    return GetSize();
}

unsigned T2JErrIdxTbl::GetDeltaTotal(double *sum) const {
    double total = 0.0;
    for (const T2JErrIdx &index : m_indexes)
        total += index.GetDelta();
    *sum = total;
    return GetSize();
}

bool T2JErrIdxTbl::CalcAllPntXY(const Projection *proj, JCnvPrmFileType type) {
    bool all = true;
    for (T2JErrIdx &index : m_indexes)
        all = index.CalcPntXY(proj, type) && all;
    return all;
}

bool T2JErrIdxTbl::WriteEDXFile(const CString &path, PendingFiles *pending) const {
    // Everything is checked before the file is opened, so a refused table creates no file.
    if (m_indexes.empty() || !keepableVersion(m_verStr))
        return false;
    for (const T2JErrIdx &index : m_indexes)
        if (!keepableCode(index.GetMeshCode()) || !keepableValue(index.GetGamma()) ||
            !keepableValue(index.GetDelta()))
            return false;

    CStdioFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeText))
        return false;
    try {
        CString line;
        // ReadEDXFile checks only that this line exists.
        line.Format("Trelvic/EDX File %s\n", Veltrane::GetVersionName(false).GetString());
        file.WriteString(line);
        line.Format("%s %s\n", kVersionPrefix, m_verStr.GetString());
        file.WriteString(line);
        for (const T2JErrIdx &index : m_indexes) {
            // Two decimals, padded to seven: 1.234 is written as "   1.23", so a value read back
            // can differ by up to 0.005.
            line.Format("%s,%7.2lf,%7.2lf\n", index.GetMeshCode().GetCodeStr().GetString(),
                        index.GetGamma(), index.GetDelta());
            file.WriteString(line);
        }
        if (pending)
            file.Close(*pending);
        else
            file.Close();
    } catch (const CException &) {
        // A write or close that throws CException gives false.
        return false;
    }
    return true;
}

// Without clear, the cells are appended to those already held, and the range widens; ClearStop
// drops earlier reports.
bool T2JErrIdxTbl::ReadEDXFile(const CString &path, bool clear) {
    if (clear)
        Clear();
    ClearStop();
    ReadCSVFile file(path, 0);
    if (file.isnotUsed()) {
        SetStop(0, kStopOpen);
        return false;
    }
    // An empty file, or a first line that cannot be decoded, stops at once.
    if (!file.startLine()) {
        SetStop(file.GetStopLine(), file.stoppedAtUndecodableLine()
                                        ? file.GetStopReason()
                                        : CString("ファイルが空です。"));
        return false;
    }
    file.endLine();
    const CString versionMissing = CString(kVersionPrefix) + " の行がありません。";
    if (!file.startLine()) {
        SetStop(2, file.stoppedAtUndecodableLine() ? file.GetStopReason() : versionMissing);
        return false;
    }
    // The CSV reader splits the version line at its commas, so the fields are joined again before
    // the prefix is checked.
    const CString line = restOfLine(file);
    const bool unusable = file.isLineUnusable();
    file.endLine();
    if (unusable) {
        SetStop(2, file.GetStopReason());
        return false;
    }
    // The first 17 characters must match the prefix exactly.
    if (line.Left(kVersionPrefixLength).Compare(kVersionPrefix) != 0) {
        SetStop(2, versionMissing);
        return false;
    }
    // "TKY2JGD parameter 1.0, ," leaves "1.0" once both ends are trimmed.
    CString version = line.Mid(kVersionPrefixLength);
    // The line may end with commas and blanks, as the index lines may. One set for both, so
    // that what is left ends in neither and a written version reads back as it is.
    version.TrimLeft().TrimRight(kVersionEnd);
    if (!keepableVersion(version)) {
        SetStop(2, "パラメータのバージョンが長すぎます。");
        return false;
    }
    m_verStr = version;

    JMeshCode code;
    double gamma = 0.0, delta = 0.0;
    CString reason;
    // Cell lines are counted from 3 for the reports. A bad line ends the loop with its stop set,
    // the cells before it stay appended, and the method still returns true.
    for (int lineNo = 3; file.startLine(); ++lineNo) {
        const bool index = readIndexLine(file, code, gamma, delta, reason);
        file.endLine();
        if (!index) {
            SetStop(lineNo, reason);
            break;
        }
        Append(T2JErrIdx(code, gamma, delta));
    }
    // An undecodable line gets the reader's own line and reason, over any stop set in the loop.
    if (file.stoppedAtUndecodableLine())
        SetStop(file.GetStopLine(), file.GetStopReason());
    // Recorded even when reading stopped at a bad line.
    m_filePath = path;
    return true;
}
