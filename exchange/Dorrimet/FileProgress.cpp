/*
 * Drives a JIProgMsgBase through reading a file and then storing the points read, and turns byte
 * positions into the percentages it shows. BeginFileRead opens the bar. FileReadProgress or
 * FileProgressStep is then called per chunk or line. EndFileRead closes the bar, switches to the
 * storing kind and keeps a message-only dialog up while the register's EndRegister runs. The step
 * helpers keep their state in the caller's lastPercent and stepCount, which the caller must hold
 * across the calls of one pass.
 */
#include "exchange/Dorrimet/FileProgress.h"

#include "exchange/Dorrimet/IPointRegister.h"
#include "pallomir/ui/JIProgMsgBase.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kProgressKindReadFile = 10;
constexpr int kProgressKindRegister = 12;

} // namespace

void BeginFileRead(JIProgMsgBase *progress) {
    if (!progress)
        return;
    progress->ProgressInit(JGD_PROGRESS_TYPE{1});
    progress->SetProgressKind(JGD_PROGRESS_KIND{kProgressKindReadFile});
    progress->ProgressStart(100);
}

void BeginPointStoring(JIProgMsgBase *progress) {
    if (!progress)
        return;
    progress->SetProgressKind(JGD_PROGRESS_KIND{kProgressKindRegister});
    progress->ProgressInit(JGD_PROGRESS_TYPE{0});
}

bool EndFileRead(JIProgMsgBase *progress, IPointRegister *reg) {
    if (progress) {
        progress->ProgressEnd();
        progress->ProgressTerm();
    }
    BeginPointStoring(progress);
    // The storing dialog set up just above stays up for the whole of EndRegister, and the second
    // ProgressTerm below closes it.
    const bool registered = reg->EndRegister();
    if (progress)
        progress->ProgressTerm();
    return registered;
}

int FilePercent(std::uint64_t position, std::uint64_t size) {
    if (size == 0)
        return 100;
    // The position is clamped to the size first, so a position past the end gives 100. For
    // example, 1,500,000,000 of 3,000,000,000 bytes gives 150,000,000,000 / 3,000,000,000 = 50,
    // and that product fits only in 64 bits.
    return static_cast<int>(std::min<std::uint64_t>(position, size) * 100 / size);
}

int ProgressCount(std::uint64_t value) {
    return value > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

bool FileReadProgress(JIProgMsgBase *progress, std::uint64_t position, std::uint64_t size,
                      int &lastPercent) {
    const int percent = FilePercent(position, size);
    // Only a grown percentage reaches ProgressPercent, so a caller at line granularity reports
    // once per new percentage.
    if (percent <= lastPercent)
        return false;
    lastPercent = percent;
    return !progress->ProgressPercent(percent, percent);
}

bool FileProgressStep(JIProgMsgBase *progress, std::uint64_t position, std::uint64_t size,
                      int &lastPercent, int &stepCount) {
    const int percent = FilePercent(position, size);
    bool cancelled = false;
    if (percent > lastPercent) {
        stepCount = 0;
        // A new percentage resets the counter and reports the byte position, saturated, as the
        // count. Otherwise CheckCancel is asked only once more than GetCancelCheckStep lines in a
        // row have passed without progress. After that the counter is not reset, so each further
        // line asks again until the percentage grows.
        cancelled = !progress->ProgressPercent(percent, ProgressCount(position));
    } else if (++stepCount > progress->GetCancelCheckStep()) {
        cancelled = progress->CheckCancel();
    }
    lastPercent = percent;
    return cancelled;
}
