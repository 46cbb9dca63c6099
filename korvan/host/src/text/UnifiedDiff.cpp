#include "kvhost/text/UnifiedDiff.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kvhost {

namespace {

struct Line {
    std::string text;
    bool ended = true;  // followed by its line end
};

std::vector<Line> Lines(const std::string& text)
{
    std::vector<Line> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back({text.substr(start), false});
            break;
        }
        lines.push_back({text.substr(start, end - start), true});
        start = end + 1;
    }
    return lines;
}

bool operator==(const Line& a, const Line& b)
{
    return a.text == b.text && a.ended == b.ended;
}

enum class Op { Same, Removed, Added };

// A table of common lengths for the stretch between the common start and end costs
// its product; beyond this the stretch is shown as removed and added whole.
constexpr size_t kLargestTable = size_t(1) << 22;

// The edit from a to b: each step one line kept, removed (from a) or added (from b).
std::vector<Op> Edit(const std::vector<Line>& a, const std::vector<Line>& b)
{
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    const size_t n = a.size() - head - tail, m = b.size() - head - tail;
    std::vector<Op> ops(head, Op::Same);
    if (n > 0 && m > 0 && (n + 1) * (m + 1) <= kLargestTable) {
        // common[i][j]: the longest common lines of a's middle from i and b's from j
        std::vector<uint32_t> common((n + 1) * (m + 1), 0);
        auto at = [&](size_t i, size_t j) -> uint32_t& { return common[i * (m + 1) + j]; };
        for (size_t i = n; i-- > 0;)
            for (size_t j = m; j-- > 0;)
                at(i, j) = a[head + i] == b[head + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        size_t i = 0, j = 0;
        while (i < n || j < m) {
            if (i < n && j < m && a[head + i] == b[head + j]) {
                ops.push_back(Op::Same);
                ++i, ++j;
            } else if (j < m && (i == n || at(i, j + 1) > at(i + 1, j))) {
                ops.push_back(Op::Added);
                ++j;
            } else {
                ops.push_back(Op::Removed);
                ++i;
            }
        }
    } else {
        ops.insert(ops.end(), n, Op::Removed);
        ops.insert(ops.end(), m, Op::Added);
    }
    ops.insert(ops.end(), tail, Op::Same);
    return ops;
}

// "start,count" of a hunk's side; an empty side names the line before it.
std::string Range(size_t start, size_t count)
{
    if (count == 1)
        return std::to_string(start + 1);
    return std::to_string(count == 0 ? start : start + 1) + "," + std::to_string(count);
}

void Put(std::string* out, char mark, const Line& line)
{
    *out += mark;
    *out += line.text;
    *out += '\n';
    if (!line.ended)
        *out += "\\ No newline at end of file\n";
}

} // namespace

std::string UnifiedDiff(const std::string& before, const std::string& after, const std::string& from,
                        const std::string& to, int context)
{
    const std::vector<Line> a = Lines(before), b = Lines(after);
    const std::vector<Op> ops = Edit(a, b);
    const size_t reach = size_t(std::max(context, 0));
    std::string out;
    size_t k = 0;
    size_t at = 0, ia = 0, ib = 0;  // where ops[at] stands in a and in b; hunks come in order
    while (k < ops.size()) {
        if (ops[k] == Op::Same) {
            ++k;
            continue;
        }
        // A hunk: from `reach` kept lines before this change to `reach` after the last
        // change that lies within twice that of the one before it.
        const size_t first = k >= reach ? k - reach : 0;
        size_t last = k;  // one past the last change
        for (size_t scan = k; scan < ops.size();) {
            if (ops[scan] != Op::Same) {
                last = ++scan;
                continue;
            }
            size_t kept = scan;
            while (kept < ops.size() && ops[kept] == Op::Same)
                ++kept;
            if (kept == ops.size() || kept - scan > 2 * reach)
                break;
            scan = kept;
        }
        const size_t end = std::min(ops.size(), last + reach);
        for (; at < first; ++at) {
            ia += ops[at] != Op::Added;
            ib += ops[at] != Op::Removed;
        }
        size_t countA = 0, countB = 0;
        for (size_t s = first; s < end; ++s) {
            countA += ops[s] != Op::Added;
            countB += ops[s] != Op::Removed;
        }
        if (out.empty())
            out = "--- " + from + "\n+++ " + to + "\n";
        out += "@@ -" + Range(ia, countA) + " +" + Range(ib, countB) + " @@\n";
        for (size_t s = first; s < end; ++s) {
            if (ops[s] == Op::Same)
                Put(&out, ' ', a[ia]);
            else if (ops[s] == Op::Removed)
                Put(&out, '-', a[ia]);
            else
                Put(&out, '+', b[ib]);
            ia += ops[s] != Op::Added;
            ib += ops[s] != Op::Removed;
        }
        at = k = end;
    }
    return out;
}

} // namespace kvhost
