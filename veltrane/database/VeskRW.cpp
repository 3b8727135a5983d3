/*
 * Connects the VESK format reader and writer to the Veltrane database. Reading collects points in
 * m_register and lots in m_lots while the file is parsed and binds lot members. Only then does it
 * store points and make lots, behind a wait dialog that TermOnExit closes on every return. Writing
 * holds m_supplier's condition, refuses lots with members it cannot write, and answers per-index
 * requests for points, comments, lots and lot members. Convert keeps its source, destination,
 * plane and chain in m_context only while it runs, for GetConvertComments.
 */
#include "veltrane/database/VeskRW.h"

#include "exchange/Dorrimet/FileProgress.h"
#include "pallomir/ui/JIProgMsgBase.h"
#include "platform/core/Prompt.h"
#include "veltrane/database/Veltrane.h"

namespace {

constexpr int kProgressKindReadFile = 10;
constexpr int kReadPoints = VeskBase::READ_POINTS;
constexpr int kReadPointsAndLots = VeskBase::READ_POINTS | VeskBase::READ_LOTS;
constexpr int kSplitMode = 2;

// Closes the wait dialog that ProgressInit opened, on every way out.
struct TermOnExit {
    JIProgMsgBase *progress;
    ~TermOnExit() {
        if (progress)
            progress->ProgressTerm();
    }
};

} // namespace

// printf formats of the two comment lines GetComment writes: the first takes one name, the second
// two.
const char *const VeskRW::m_pComment[2] = {"/%s/", "/%s %s/"};

VeskRW::VeskRW(Veltrane *db) : m_pDataBase(db), m_register(db), m_supplier(db), m_lots(db) {}

VeskRW::~VeskRW() = default;

// ---- reading

int VeskRW::read(const CString &path, JIProgMsgBase *progress, bool withLots) {
    // Lots left from an earlier read, and a lot begun but never ended, are dropped first.
    m_lots.Clear();
    m_lot.reset();
    if (progress) {
        progress->ProgressInit(JGD_PROGRESS_TYPE{1});
        progress->SetProgressKind(JGD_PROGRESS_KIND{kProgressKindReadFile});
    }
    // One window from the first record to the last point stored.
    const TermOnExit closing{progress};
    // AddPoint and the lot callbacks fill m_register and m_lots during this call; nonzero is
    // success.
    const bool read = JVeskBaseEx::Read(path, progress, withLots ? kReadPointsAndLots : kReadPoints,
                                        kSplitMode) != 0;
    if (!read) {
        // A cancel is recorded as kStopCancel at the stop line; any other failure sets no stop
        // here.
        if (m_register.IsCancelled())
            SetStop(GetStopLine(), kStopCancel);
        return 0;
    }
    // Lots whose members cannot be told apart refuse the file before anything is stored.
    if (withLots && !m_register.IsCancelled()) {
        int line = 0;
        CString reason;
        // Gives the line and reason of the first lot that cannot be bound; nothing has been stored
        // yet.
        if (!m_lots.BindMembers(&line, &reason)) {
            SetStop(line, reason);
            return 0;
        }
    }
    // Storing cannot be cancelled: the window stays, with its message alone.
    BeginPointStoring(progress);
    // The register sees the dialog only while storing and keeps no pointer to it afterwards.
    m_register.SetProgress(progress);
    bool result = withLots ? m_register.EndRegisterWithLots(&m_lots) : m_register.EndRegister();
    m_register.SetProgress(nullptr);
    // Lots are made only from points stored in full and not cancelled.
    if (result && withLots && !m_register.IsCancelled())
        result = m_lots.MakeLots();
    if (!result)
        SetStop(0, kStopEndRegister);
    return result ? 1 : 0;
}

int VeskRW::Read(const CString &path, JIProgMsgBase *progress) {
    // Always the Tokyo datum with no ITRF kind, and with lots; ReadPoints takes the kind from the
    // caller and reads no lots.
    m_register.Init(CrdKindTokyo, ITRFKindNone);
    return read(path, progress, true);
}

int VeskRW::ReadPoints(const CString &path, JIProgMsgBase *progress, CoordinateKind kind,
                       ITRFCoordKind itrf) {
    m_register.Init(kind, itrf);
    return read(path, progress, false);
}

// Gives 1 when the file's kind agrees: kind 1 with a Tokyo register, kind 0 with any other.
// Otherwise the user gets a yes/no question, and only No gives 0, so a kind other than 0 or 1
// always asks.
int VeskRW::CheckCoordSysKind(int kind) {
    const bool tokyo = m_register.GetKind() == CrdKindTokyo;
    if ((kind == 1 && tokyo) || (kind == 0 && !tokyo))
        return 1;
    CString text;
    text.Format("読み込み中のファイルは、座標データが%sのものです。\n"
                "読み込み先は「%s」なので一致しませんが、読み込みを続けてよろしいですか？",
                kind != 0 ? "日本測地系" : "世界測地系",
                tokyo ? "旧座標(日本測地系)" : "観測新座標(世界測地系)");
    return AfxMessageBox(text, MB_YESNO) == IDNO ? 0 : 1;
}

int VeskRW::AddPoint(int no, const CString &name, double x, double y, double h, int hUsed) {
    // m_lots hears of the point even when registering it then fails; hUsed is normalized to 0 or
    // 1.
    m_lots.ReadPoint(no, name);
    return m_register.RegisterPoint(no, name, x, y, h, hUsed != 0 ? 1 : 0) ? 1 : 0;
}

int VeskRW::AddPointOfLot(int no, const CString &name) {
    // A member outside an open lot is refused; each member keeps its source line for later
    // reports.
    if (!m_lot)
        return 0;
    m_lot->members.push_back({no, name, getLineNo()});
    return 1;
}

int VeskRW::AddLotStart(int no, const CString &name, LOT_KIND kind) {
    // A new start replaces a lot begun and not ended.
    m_lot = std::make_unique<PendingLot>();
    m_lot->no = no;
    m_lot->kind = kind;
    m_lot->name = name;
    return 1;
}

int VeskRW::AddLotEnd() {
    if (m_lot)
        m_lots.AddLot(std::move(m_lot));
    m_lot.reset();
    return 1;
}

int VeskRW::ErrMsgOfVersion(int version) {
    CString text;
    text.Format("VESK共通フォーマット Ver.%02dには、現在対応していません。\n", version);
    text += "正常に処理されないかもしれませんが、読み込みを継続しますか？\n";
    return AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION) == IDYES ? 1 : 0;
}

int VeskRW::AskErrorExecute() {
    // After a cancel there is no question, and the answer is 0.
    if (m_register.IsCancelled())
        return 0;
    const CString text = getReadErrorMessage() + "このまま読み込みを継続しますか？\n";
    return AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION) == IDYES ? 1 : 0;
}

// ---- writing

int VeskRW::write(const CString &path, CoordinateKind kind, ITRFCoordKind itrf, int flags,
                  VeskVersionNo version, bool withLots) {
    // Held for the whole write, so the point count, GetPoint and writtenIndex all work under this
    // kind and these flags.
    const PointSupplier::ConditionScope condition(m_supplier, kind, itrf,
                                                  static_cast<unsigned>(flags));
    const JGDDDatCond &cond = m_pDataBase->GetJGDDDatCond();
    // Two lines, matching the two formats in m_pComment and the indexes GetComment answers.
    setCommentNum(2);
    // Nine wide with the database's decimals; Convert uses 7 and 4.
    SetCrdFigureNum(9, cond.GetCrdDecimals());
    SetHgtFigureNum(9, cond.GetHgtDecimals());
    // Any kind but Tokyo is written as the new datum.
    const int newDatum = kind != CrdKindTokyo ? 1 : 0;
    if (withLots) {
        // A lot is written with every member or the file is not written.
        if (!lotsWritable())
            return 0;
        return VeskBase::WritePointsAndLots(path, CString(), m_supplier.GetPointSize(), newDatum,
                                            m_pDataBase->GetLotTable()->GetLotSize(), version);
    }
    return WritePoints2(path, CString(), m_supplier.GetPointSize(), newDatum, version);
}

int VeskRW::WritePoints(const CString &path, CoordinateKind kind, ITRFCoordKind itrf, int flags,
                        VeskVersionNo version) {
    return write(path, kind, itrf, flags, version, false);
}

int VeskRW::WritePointsAndLots(const CString &path, CoordinateKind kind, ITRFCoordKind itrf,
                               int flags, VeskVersionNo version) {
    return write(path, kind, itrf, flags, version, true);
}

int VeskRW::GetPoint(unsigned index, CString *name, double *x, double *y, double *h, int *hUsed) {
    bool used = false;
    if (!m_supplier.GetPoint(index, name, x, y, h, &used, nullptr))
        return 0;
    *hUsed = used ? 1 : 0;
    return 1;
}

// Index 0 gives the company name and 1 the product and version names; any other index leaves text
// unchanged and gives 0.
int VeskRW::GetComment(int index, CString *text) {
    if (index == 0)
        text->Format(m_pComment[0], Veltrane::GetCompanyName().GetString());
    else if (index == 1)
        text->Format(m_pComment[1], Veltrane::GetProductName().GetString(),
                     Veltrane::GetVersionName(false).GetString());
    else
        return 0;
    return 1;
}

int VeskRW::GetLotName(unsigned lot, unsigned *memberCount, CString *name, int *kind) {
    // Outputs are set only when the lot exists.
    const JLot *p = m_pDataBase->GetLotTable()->GetLot(static_cast<int>(lot));
    if (p == nullptr)
        return 0;
    *memberCount = p->GetPntSize();
    *name = p->GetName();
    *kind = static_cast<int>(p->GetKind());
    return 1;
}

int VeskRW::writtenIndex(const Point *point) {
    // The supplier's own index is used when the supplier can give that point; otherwise the first
    // supplied point with the same name is used. A point left out under the current kind gets -1
    // unless another of its name is supplied.
    const int index = m_supplier.IndexOf(point);
    if (index >= 0 && m_supplier.GetPoint(static_cast<unsigned>(index), nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr))
        return index;
    for (unsigned i = 0; i < m_supplier.GetPointSize(); ++i) {
        CString supplied;
        if (m_supplier.GetPoint(i, &supplied, nullptr, nullptr, nullptr, nullptr, nullptr) &&
            supplied == point->GetName())
            return static_cast<int>(i);
    }
    return -1;
}

bool VeskRW::lotsWritable() {
    const JLotTable *lots = m_pDataBase->GetLotTable();
    // Stops at the first member, in table order, that would not be written, naming its lot and
    // point; null members are passed over.
    for (unsigned i = 0; i < lots->GetLotSize(); ++i) {
        const JLot *lot = lots->GetLot(static_cast<int>(i));
        for (unsigned m = 0; m < lot->GetPntSize(); ++m) {
            const Point *point = lot->GetPoint(m);
            if (point != nullptr && writtenIndex(point) < 0) {
                CString reason;
                reason.Format("画地[%s]の点[%s]はこの座標の種類では書き出せません。",
                              lot->GetName().GetString(), point->GetName().GetString());
                SetStop(0, reason);
                return false;
            }
        }
    }
    return true;
}

int VeskRW::GetLotPoint(unsigned lot, unsigned member, unsigned *pointIndex, CString *name) {
    const JLot *p = m_pDataBase->GetLotTable()->GetLot(static_cast<int>(lot));
    // Gives 0 for a missing lot or member, or a member not written; outputs are set only on 1.
    const Point *point = p ? p->GetPoint(member) : nullptr;
    const int index = point ? writtenIndex(point) : -1;
    if (index < 0)
        return 0;
    *pointIndex = static_cast<unsigned>(index);
    *name = point->GetName();
    return 1;
}

// ---- conversion

int VeskRW::Convert(const CString &src, const CString &dst, ConvertMode mode, int planeNo,
                    const std::vector<const ICoordTransformer *> &chain,
                    std::vector<CString> *messages, JIProgMsgBase *progress) {
    // Set before the base conversion so GetConvertComments can reach it during the conversion. It
    // is reset on return and on an exception, so outside Convert that call gives false.
    m_context = std::make_unique<ConvertContext>(ConvertContext{src, dst, planeNo, chain});
    const JGDDDatCond &cond = m_pDataBase->GetJGDDDatCond();
    SetCrdFigureNum(7, cond.GetCrdDecimals());
    SetHgtFigureNum(4, cond.GetHgtDecimals());
    int result = 0;
    try {
        result = JVeskBaseEx::Convert(src, dst, mode, chain, messages, progress);
    } catch (...) {
        m_context.reset();
        throw;
    }
    m_context.reset();
    return result;
}

int VeskRW::Convert(const CString &src, const CString &dst, ConvertMode mode, int planeNo,
                    const ICoordTransformer *transformer, std::vector<CString> *messages,
                    JIProgMsgBase *progress) {
    return Convert(src, dst, mode, planeNo, std::vector<const ICoordTransformer *>{transformer},
                   messages, progress);
}

bool VeskRW::GetConvertComments(std::vector<CString> *lines, ConvertMode mode, int direction) {
    if (!m_context)
        return false;
    return m_pDataBase->GetFileConvertComments(lines, m_context->src, m_context->dst,
                                               JGDCrdFmtExchange, mode, m_context->planeNo,
                                               m_context->chain, direction, m_startTime);
}
