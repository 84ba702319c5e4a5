/*
 * Shrinks a finished PDF: every object reachable from the trailer is read, page text is written
 * again with fewer bytes, and the result is packed into an object stream and a cross-reference
 * stream. While the document is still being written, readAhead hands its pieces to one worker,
 * which scans and rewrites the content streams it finds and settles glyph widths as it goes.
 * compacted then waits for that worker, runs Document over the whole file and uses the prepared
 * pages whose bytes still match. Document works in a fixed order: read and count references,
 * collect pages and fonts, rewrite content, merge equal resources, write. Where a step cannot
 * understand the document, compacted returns the input unchanged, as it does when the result is
 * not smaller.
 */
#include "ui/pdf/pdf_compact.h"

#include "ui/pdf/pdf_syntax.h"
#include "ui/pdf/pdf_text_runs.h"

#include <QHash>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>

namespace {

using PdfSyntax::IndirectObject;
using PdfSyntax::Value;

// A page of Qt's prose is about 100 kB of content; this is far beyond any page it writes.
constexpr qsizetype kContentLimit = 64 * 1024 * 1024;
// Bounds the recursion through nested values in countReferences and through the page tree in
// collectPages, where going deeper gives up the whole rewrite.
constexpr int kMaxDepth = 64;
// The rewritten content is most of the work of compressing: a middle level costs a fraction of
// the best one's time for nearly its size. The few small streams get the best.
constexpr int kContentLevel = 3;
// Used for the object stream, the cross-reference table and streams that had no filter; rewritten
// page content uses kContentLevel.
constexpr int kSmallLevel = 9;
// Streams below this stay as they are: compressing them would not pay for /Filter.
constexpr qsizetype kWorthCompressing = 64;

// False for PDF white space and delimiters, which end a token by themselves. Two tokens need a
// space between them only when regular characters meet.
bool isRegular(char c) {
    switch (c) {
    case ' ':
    case '\n':
    case '\r':
    case '\t':
    case '\f':
    case '\0':
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/':
    case '%':
        return false;
    default:
        return true;
    }
}

// Appends a token, with a space before it only where the one before would run into it.
void appendToken(QByteArray* out, QByteArrayView text) {
    // After `12`, the token `7` needs a space or it would read as `127`, while `/Name`, `[` or `(`
    // can follow directly. An empty output or an empty token adds no space, which also keeps
    // back() and front() from being called on nothing.
    if (!out->isEmpty() && !text.isEmpty() && isRegular(out->back()) && isRegular(text.front())) {
        out->append(' ');
    }
    out->append(text.data(), text.size());
}

// Writes the low `bytes` bytes of the value, highest first: 0x1234 in 3 bytes gives 00 12 34.
// Higher bytes are dropped, so the caller picks a width that holds the value.
void appendBigEndian(QByteArray* out, quint64 value, int bytes) {
    for (int b = bytes - 1; b >= 0; --b) {
        out->append(char((value >> (8 * b)) & 0xFF));
    }
}

// An indirect object as parsed. streamSize stays -1 until readAll has checked the stream's /Length
// against the document; prepare and written slice the data by it.
struct Object {
    IndirectObject indirect;
    qsizetype streamSize = -1; // for a stream, its data's length
};

// A page's content stream as read: where its data is in the document, and those bytes, to tell
// that the document still holds them there.
// Which fonts a page names and which of them draw its runs.
struct FontUse {
    // Parallel lists: draws[i] tells whether a run is drawn in names[i].
    QList<QByteArray> names;
    QList<bool> draws;
};

// Only items of kind Run count, and a font index outside the page's list is passed over. The
// result is small enough to keep after the scanned page itself is dropped, which is what lets
// mapFonts work on pages that were read ahead.
FontUse fontUse(const PdfTextRuns::Page& page) {
    FontUse use{page.fonts, QList<bool>(page.fonts.size(), false)};
    for (const PdfTextRuns::Item& item : page.items) {
        if (item.kind == PdfTextRuns::Item::Kind::Run && item.font >= 0 && item.font < use.draws.size()) {
            use.draws[item.font] = true;
        }
    }
    return use;
}

// A stream read ahead by the worker. With both `page` and `written` empty it was looked at but
// could not be scanned, and joinRuns then does not try it again.
struct Prepared {
    // An offset in the whole document, not in the piece it was found in; compacted uses it as the
    // key.
    qsizetype data = 0;
    QByteArray raw;
    std::optional<PdfTextRuns::Page> page; // let go once written: read again only if written again
    FontUse fonts;
    QByteArray written; // compressed, with the widths settled so far; empty when not written
};

// Widths settled page by page as the pages are read (PdfTextRuns::decideWidths), by font name.
struct Settled {
    QHash<QByteArray, PdfTextRuns::Widths> widths;
    bool failed = false; // a page could not be written with them
};

// The page's widths must be settled before it is written, as write takes them from the map. One
// page that does not fit sets `failed` for good: later pages return empty at once, and takeSettled
// refuses the settled widths so that joinRuns writes the pages again.
QByteArray writtenWith(Settled* settled, const PdfTextRuns::Page& page) {
    if (settled->failed || !PdfTextRuns::decideWidths(&settled->widths, page)) {
        settled->failed = true;
        return {};
    }
    return PdfTextRuns::write(page, PdfTextRuns::widthsOf(settled->widths, page));
}

// Inflates at most kContentLimit bytes. Empty when the data does not inflate within that or when
// the content cannot be scanned; both mean that the stream is left as it is.
std::optional<PdfTextRuns::Page> scanned(QByteArrayView raw, bool flate) {
    std::optional<QByteArray> decoded = flate ? PdfSyntax::inflated(raw, kContentLimit) : raw.toByteArray();
    return decoded ? PdfTextRuns::scan(std::move(*decoded)) : std::nullopt;
}

// A font name of a page's resources and the index of its CID font among the document's.
struct FontName {
    QByteArray name;
    // -1 when fontIndex does not accept the font; a page that draws with it is not rewritten.
    int font = -1;
};

// One page's content stream, read and written again on a worker.
struct PageWork {
    int content = -1;
    QList<FontName> fonts;
    qsizetype data = 0;
    QByteArrayView raw;
    bool flate = false;
    std::optional<PdfTextRuns::Page> scanned;
    bool understood = false; // scanned, whether or not it still is
    FontUse fontUse;
    QList<int> fontOf; // the document's font for each font of the page as scanned
    QList<PdfTextRuns::Widths> pageWidths;
    QByteArray written; // compressed
};

// A CID font the pages draw with.
struct Font {
    int cidFont = -1;
    PdfTextRuns::Widths widths;
    bool widthsChangeable = true;
};

// Serves one rewrite. It keeps a view of the PDF, not a copy, so the caller's bytes must outlive
// it.
class Document {
public:
    Document(QByteArrayView pdf, PdfSyntax::CrossReference xref)
        : m_pdf(pdf)
        , m_xref(std::move(xref)) {}

    // The order is fixed. readAll fills the reference counts that prepare and widthsChangeable
    // compare, collectPages fills the pages and fonts that joinRuns works on, and shareResources
    // must come before written, because numbers given out earlier would not follow the merging.
    std::optional<QByteArray> rewritten(QHash<qsizetype, Prepared>* prepared, Settled* settled) {
        if (!readAll()) {
            return std::nullopt;
        }
        const Value* root = resolved(m_xref.trailer.find("Root"));
        if (!root || root->type != Value::Type::Dictionary || !collectPages(root->find("Pages"), 0)) {
            return std::nullopt;
        }
        if (m_pages.isEmpty()) {
            return std::nullopt;
        }
        joinRuns(prepared, settled);
        shareResources();
        return written();
    }

private:
    // --- Reading ---

    const Object* object(int number) {
        auto cached = m_objects.find(number);
        if (cached == m_objects.end()) {
            std::optional<Object> read;
            const auto offset = m_xref.offsets.constFind(number);
            if (offset != m_xref.offsets.constEnd()) {
                if (std::optional<IndirectObject> indirect = PdfSyntax::objectAt(m_pdf, *offset, number)) {
                    read = Object{std::move(*indirect), -1};
                }
            }
            cached = m_objects.emplace(number, std::move(read)).first;
        }
        return cached->second ? &*cached->second : nullptr;
    }

    // The value itself, or the object a reference points at.
    const Value* resolved(const Value* value) {
        if (value && value->type == Value::Type::Reference) {
            const Object* target = object(value->object);
            return target && target->indirect.streamData < 0 ? &target->indirect.value : nullptr;
        }
        return value;
    }

    bool isNumberObject(int number) {
        const Object* target = object(number);
        return target && target->indirect.streamData < 0 &&
               target->indirect.value.type == Value::Type::Number;
    }

    // Each mention is counted, but an object is queued only at its first one: a second reference
    // to object 7 raises its count to 2 without reading it again. This also ends cycles such as a
    // page and its parent naming each other.
    void countReferences(const Value& value, std::deque<int>* queue, int depth) {
        if (value.type == Value::Type::Reference) {
            if (m_references[value.object]++ == 0) {
                queue->push_back(value.object);
            }
            return;
        }
        if (depth < kMaxDepth) {
            for (const Value& item : value.items) {
                countReferences(item, queue, depth + 1);
            }
        }
    }

    // Every object the trailer leads to, with its stream's extent checked; false when one is
    // missing or not well-formed.
    bool readAll() {
        std::deque<int> queue;
        countReferences(m_xref.trailer, &queue, 0);
        while (!queue.empty()) {
            const int number = queue.front();
            queue.pop_front();
            // One unreadable object fails the document, as a reference to it could not be written
            // out again.
            if (!object(number)) {
                return false;
            }
            Object& read = *m_objects[number];
            if (read.indirect.streamData >= 0) {
                const Value& dictionary = read.indirect.value;
                if (dictionary.type != Value::Type::Dictionary) {
                    return false;
                }
                // The length may be an object of its own. Reading it can add to m_objects, which
                // leaves `read` valid.
                const Value* length = resolved(dictionary.find("Length"));
                bool ok = length && length->type == Value::Type::Number;
                const qsizetype size = ok ? length->text.toLongLong(&ok) : -1;
                const qsizetype data = read.indirect.streamData;
                // Compared by subtraction, so that a huge length cannot overflow data + size.
                if (!ok || size < 0 || size > m_pdf.size() - data) {
                    return false;
                }
                // The keyword has to follow right where the length says the data ends. A wrong
                // length is caught here instead of cutting or extending the data that is copied
                // later.
                const PdfSyntax::Token end = PdfSyntax::nextToken(m_pdf, data + size);
                if (m_pdf.sliced(end.begin, end.end - end.begin) != "endstream") {
                    return false;
                }
                m_objects[number]->streamSize = size;
            }
            // Stream dictionaries are followed as well, so their lengths, resources and other
            // targets are read and counted too.
            countReferences(m_objects[number]->indirect.value, &queue, 0);
        }
        return true;
    }

    // Widths are held as integers in millionths of the PDF number: 556.5 becomes 556500000.
    // Comparing them is then exact, and widthsArray writes them back with six decimals. Empty when
    // /DW or /W has a form this reader does not take; fontIndex then refuses the font.
    std::optional<PdfTextRuns::Widths> readWidths(const Value& cidFont) {
        // `ok` only ever goes from true to false, so one test after several calls covers them all.
        // A width given as a reference is not a number here and fails.
        const auto number = [](const Value* v, bool* ok) -> qint64 {
            *ok = *ok && v && v->type == Value::Type::Number;
            const double value = *ok ? v->text.toDouble(ok) : 0.0;
            *ok = *ok && std::abs(value) < 1e6; // a thousand ems: no glyph is wider
            return *ok ? std::llround(value * 1e6) : 0;
        };
        PdfTextRuns::Widths widths;
        if (const Value* fallback = cidFont.find("DW")) {
            bool ok = true;
            widths.fallback = number(fallback, &ok);
            if (!ok) {
                return std::nullopt;
            }
        }
        const Value* w = cidFont.find("W");
        // Without /W every glyph has the fallback width, and byCode stays empty.
        if (!w) {
            return widths;
        }
        if (w->type != Value::Type::Array) {
            return std::nullopt;
        }
        // Codes skipped while growing are marked kUnset, which keeps "uses the default width"
        // apart from a width of 0. A code listed twice keeps its last width.
        const auto set = [&widths](qint64 cid, qint64 width) {
            if (widths.byCode.size() <= size_t(cid)) {
                widths.byCode.resize(size_t(cid) + 1, PdfTextRuns::Widths::kUnset);
            }
            widths.byCode[size_t(cid)] = width;
        };
        // Entries are `c [w1 w2 ...]` or `cfirst clast w`.
        const auto& items = w->items;
        for (size_t i = 0; i < items.size();) {
            bool ok = true;
            // number() scales by a million, so dividing brings the code back: `3` gives 3000000
            // and then 3. Codes stop at 65535 because Identity-H uses two bytes for each.
            const qint64 first = number(&items[i], &ok) / 1'000'000;
            if (!ok || first < 0 || first > 65535 || i + 1 >= items.size()) {
                return std::nullopt;
            }
            if (items[i + 1].type == Value::Type::Array) {
                qint64 cid = first;
                // `10 [500 600]` gives code 10 the width 500 and code 11 the width 600. The limit
                // is tested before each store, so a list running past 65535 fails instead of
                // growing the table.
                for (const Value& each : items[i + 1].items) {
                    const qint64 width = number(&each, &ok);
                    if (!ok || cid > 65535) {
                        return std::nullopt;
                    }
                    set(cid++, width);
                }
                i += 2;
                continue;
            }
            // `20 25 500` gives the six codes 20 to 25 the width 500. When fewer than three items
            // are left, `last` becomes -1, which is below any valid `first`, and the test below
            // refuses the array.
            const qint64 last = i + 2 < items.size() ? number(&items[i + 1], &ok) / 1'000'000 : -1;
            const qint64 width = i + 2 < items.size() ? number(&items[i + 2], &ok) : 0;
            if (!ok || last < first || last > 65535) {
                return std::nullopt;
            }
            for (qint64 cid = first; cid <= last; ++cid) {
                set(cid, width);
            }
            i += 3;
        }
        return widths;
    }

    // The index of the CID font under a Type0 Identity-H font; -1 for any other font.
    int fontIndex(int type0) {
        const auto known = m_fontOfType0.constFind(type0);
        if (known != m_fontOfType0.constEnd()) {
            return *known;
        }
        // Stored before the checks, so each early return leaves the font known as refused; success
        // overwrites it.
        m_fontOfType0.insert(type0, -1);
        const Object* font = object(type0);
        if (!font || font->indirect.streamData >= 0 || font->indirect.value.type != Value::Type::Dictionary) {
            return -1;
        }
        const Value& dictionary = font->indirect.value;
        const Value* subtype = dictionary.find("Subtype");
        const Value* encoding = dictionary.find("Encoding");
        const Value* descendants = resolved(dictionary.find("DescendantFonts"));
        // Only fonts with Identity-H and a single descendant given by reference pass: a code in
        // the content is then the CID that /W is indexed by, and the descendant has an object
        // number to attach new widths to.
        if (!subtype || subtype->text != "/Type0" || !encoding || encoding->text != "/Identity-H" ||
            !descendants || descendants->type != Value::Type::Array || descendants->items.size() != 1 ||
            descendants->items.front().type != Value::Type::Reference) {
            return -1;
        }
        const int cidFont = descendants->items.front().object;
        // Two Type0 fonts over one CID font get the same index, because a change to its /W reaches
        // the text of both.
        for (int i = 0; i < m_fonts.size(); ++i) {
            if (m_fonts[i].cidFont == cidFont) {
                m_fontOfType0.insert(type0, i);
                ++m_type0Uses[cidFont];
                return i;
            }
        }
        const Value* dictionaryOfCid = resolved(&descendants->items.front());
        if (!dictionaryOfCid || dictionaryOfCid->type != Value::Type::Dictionary) {
            return -1;
        }
        std::optional<PdfTextRuns::Widths> widths = readWidths(*dictionaryOfCid);
        if (!widths) {
            return -1;
        }
        m_fonts.append(Font{cidFont, std::move(*widths), true});
        m_fontOfType0.insert(type0, int(m_fonts.size() - 1));
        ++m_type0Uses[cidFont];
        return int(m_fonts.size() - 1);
    }

    // Each page's content stream and the fonts its resources name, in page order.
    bool collectPages(const Value* node, int depth) {
        if (!node || node->type != Value::Type::Reference || depth > kMaxDepth ||
            m_visitedNodes.contains(node->object)) {
            return false;
        }
        const int number = node->object;
        m_visitedNodes.insert(number);
        const Value* dictionary = resolved(node);
        if (!dictionary || dictionary->type != Value::Type::Dictionary) {
            return false;
        }
        const Value* type = dictionary->find("Type");
        if (type && type->text == "/Pages") {
            const Value* kids = resolved(dictionary->find("Kids"));
            if (!kids || kids->type != Value::Type::Array) {
                return false;
            }
            for (const Value& kid : kids->items) {
                if (!collectPages(&kid, depth + 1)) {
                    return false;
                }
            }
            return true;
        }
        if (!type || type->text != "/Page") {
            return false;
        }
        m_pageObjects.insert(number);
        PageWork page;
        const Value* contents = dictionary->find("Contents");
        // An array of one stream is treated like the stream itself. With several, `content` stays
        // -1: the page is kept but not rewritten.
        if (contents && contents->type == Value::Type::Array && contents->items.size() == 1) {
            contents = &contents->items.front();
        }
        if (contents && contents->type == Value::Type::Reference) {
            page.content = contents->object;
        }
        // Looked up on the page alone. If the page inherits its resources, its font list stays
        // empty and mapFonts refuses it as soon as a run draws in a font.
        const Value* resources = resolved(dictionary->find("Resources"));
        if (dictionary->find("Resources") && dictionary->find("Resources")->type == Value::Type::Reference) {
            m_resourceObjects.insert(dictionary->find("Resources")->object);
        }
        const Value* fonts = resources && resources->type == Value::Type::Dictionary
                                 ? resolved(resources->find("Font"))
                                 : nullptr;
        if (fonts && fonts->type == Value::Type::Dictionary) {
            // A font dictionary shared by pages is counted once, to match m_references. If ten
            // pages share one that names font 5, both counts are 1; counting per page would give
            // 10 against 1, and the font's widths could not change. Object addresses are stable,
            // so the pointer identifies the dictionary.
            const bool counted = m_fontDictionaries.contains(fonts);
            m_fontDictionaries.insert(fonts);
            for (qsizetype k = 0; k < fonts->keys.size(); ++k) {
                const Value& font = fonts->items[size_t(k)];
                // A font written directly in the dictionary gets no entry here, so mapFonts finds
                // no index for its name and refuses a page that draws with it.
                if (font.type != Value::Type::Reference) {
                    continue;
                }
                if (!counted) {
                    ++m_pageFontReferences[font.object];
                }
                page.fonts.append({fonts->keys[k].toByteArray(), fontIndex(font.object)});
            }
        } else if (resources && resources->find("Font")) {
            page.content = -1; // fonts this pass cannot see
        }
        m_pages.append(std::move(page));
        return true;
    }

    // --- Content ---

    // Whether the page's content is a stream this pass may rewrite, and its raw bytes.
    bool prepare(PageWork* page) {
        if (page->content < 0 || m_references.value(page->content) != 1) {
            return false; // shared, or used by more than the page: its fonts may be other ones there
        }
        const Object* stream = object(page->content);
        if (!stream || stream->indirect.streamData < 0) {
            return false;
        }
        const Value& dictionary = stream->indirect.value;
        const Value* filter = dictionary.find("Filter");
        // Accepted are no filter, /FlateDecode, and an array holding just one filter. Decode
        // parameters are refused because scanned passes none on to the inflating.
        if (filter && filter->type == Value::Type::Array && filter->items.size() == 1) {
            filter = &filter->items.front();
        }
        if ((filter && filter->text != "/FlateDecode") || dictionary.find("DecodeParms")) {
            return false;
        }
        page->flate = filter != nullptr;
        page->data = stream->indirect.streamData;
        page->raw = m_pdf.sliced(stream->indirect.streamData, stream->streamSize);
        return true;
    }

    // Whether every run of the page is in a font of the document's; notes which.
    static bool mapFonts(PageWork* page, int fontCount) {
        page->fontOf.clear();
        for (qsizetype f = 0; f < page->fontUse.names.size(); ++f) {
            int font = -1;
            for (const FontName& each : page->fonts) {
                if (each.name == page->fontUse.names[f]) {
                    font = each.font;
                }
            }
            if (page->fontUse.draws.value(f) && (font < 0 || font >= fontCount)) {
                return false;
            }
            page->fontOf.append(font);
        }
        return true;
    }

    // A font's /W may change only when nothing else draws with it: every page that does was
    // read, and the font is named by the pages' resources alone.
    bool widthsChangeable(int font, bool everyPage) const {
        const int cidFont = m_fonts[font].cidFont;
        bool changeable = everyPage && m_references.value(cidFont) == m_type0Uses.value(cidFont);
        for (auto it = m_fontOfType0.cbegin(); it != m_fontOfType0.cend(); ++it) {
            changeable = changeable && (it.value() != font ||
                                        m_references.value(it.key()) == m_pageFontReferences.value(it.key()));
        }
        return changeable;
    }

    // The pages written with the widths settled page by page, when each name stands for one font
    // throughout and the fonts whose widths change may change; false to write them again.
    bool takeSettled(const QList<PageWork*>& work, const Settled& settled, bool everyPage) {
        if (settled.failed) {
            return false;
        }
        // The settled widths are kept by name, so name and font must match one to one. If `/F1`
        // were font 0 on one page and font 2 on another, the widths of two fonts would have been
        // mixed under one name; two names for one font would have settled its widths twice.
        QHash<QByteArray, int> fontOfName;
        QHash<int, QByteArray> nameOfFont;
        for (const PageWork* page : work) {
            if (!page->understood) {
                continue;
            }
            // An understood page without content means that settling or writing failed for it, so
            // the pages do not all stand on the same widths.
            if (page->written.isEmpty()) {
                return false;
            }
            for (qsizetype f = 0; f < page->fontOf.size(); ++f) {
                const QByteArray& name = page->fontUse.names[f];
                const int font = page->fontOf[f];
                if (font < 0) {
                    continue;
                }
                // The defaults make the first sighting of a name or a font agree with itself; only
                // a later, different pairing fails.
                if (fontOfName.value(name, font) != font || nameOfFont.value(font, name) != name) {
                    return false;
                }
                fontOfName.insert(name, font);
                nameOfFont.insert(font, name);
            }
        }
        QHash<int, QByteArray> newWidths;
        for (auto it = nameOfFont.cbegin(); it != nameOfFont.cend(); ++it) {
            const PdfTextRuns::Widths& original = m_fonts[it.key()].widths;
            // Starts from the font's own table and lays the settled widths over it, so glyphs that
            // were not settled keep what they had.
            PdfTextRuns::Widths widths = original;
            const PdfTextRuns::Widths decided = settled.widths.value(it.value());
            bool changed = false;
            for (size_t g = 0; g < decided.byCode.size(); ++g) {
                if (decided.byCode[g] == PdfTextRuns::Widths::kUnset ||
                    decided.byCode[g] == original.of(int(g))) {
                    continue;
                }
                if (widths.byCode.size() <= g) {
                    widths.byCode.resize(g + 1, PdfTextRuns::Widths::kUnset);
                }
                widths.byCode[g] = decided.byCode[g];
                changed = true;
            }
            // The content is already written for the new widths, so a single font that may not
            // change makes the whole result unusable, not just that font's part.
            if (changed && !widthsChangeable(it.key(), everyPage)) {
                return false;
            }
            if (changed) {
                newWidths.insert(m_fonts[it.key()].cidFont, widthsArray(widths));
            }
        }
        m_newWidths = newWidths;
        for (const PageWork* page : work) {
            if (page->understood) {
                m_newContent.insert(page->content, page->written);
            }
        }
        return true;
    }

    // Reads the pages not read ahead on the workers, settles their widths and writes them; when
    // the settled widths cannot stand, writes every page again with the widths all pages agree
    // on (or the fonts' own).
    void joinRuns(QHash<qsizetype, Prepared>* prepared, Settled* settled) {
        QList<PageWork*> work;
        QList<PageWork*> toRead;
        bool everyPage = true;
        for (PageWork& page : m_pages) {
            if (!prepare(&page)) {
                everyPage = false;
                continue;
            }
            work.append(&page);
            const auto ahead = prepared->find(page.data);
            // The offset alone is not enough: the bytes must match too, or the page is read again
            // from the document.
            if (ahead != prepared->end() && ahead->raw == page.raw) {
                page.scanned = std::move(ahead->page);
                // A prepared page that was already written has dropped its scan, so either one
                // shows that it was understood.
                page.understood = page.scanned || !ahead->written.isEmpty();
                page.fontUse = ahead->fonts;
                page.written = ahead->written;
                prepared->erase(ahead);
            } else {
                toRead.append(&page);
            }
        }
        if (work.isEmpty()) {
            return;
        }
        QThreadPool pool;
        const auto read = [](PageWork* page) {
            page->scanned = scanned(page->raw, page->flate);
            page->understood = page->scanned.has_value();
            if (page->scanned) {
                page->fontUse = fontUse(*page->scanned);
            }
        };
        // Returns only when all pages are done, so the steps below can use their results without
        // locking.
        QtConcurrent::blockingMap(&pool, toRead, read);
        QList<PageWork*> toWrite;
        // Runs on this thread and in page order, because each call extends the shared widths.
        // Every page takes its own copy, which lets the writing below run in parallel. A page that
        // does not fit stays unwritten, and takeSettled then refuses.
        for (PageWork* page : work) {
            if (page->scanned && page->written.isEmpty() && !settled->failed &&
                PdfTextRuns::decideWidths(&settled->widths, *page->scanned)) {
                page->pageWidths = PdfTextRuns::widthsOf(settled->widths, *page->scanned);
                toWrite.append(page);
            }
        }
        QtConcurrent::blockingMap(&pool, toWrite, [](PageWork* page) {
            const QByteArray content = PdfTextRuns::write(*page->scanned, page->pageWidths);
            page->written = content.isEmpty() ? QByteArray() : PdfSyntax::deflated(content, kContentLevel);
        });
        // Comes after the reading because only a scanned page tells which fonts its runs use. A
        // page refused here keeps its old stream, and clearing everyPage keeps all fonts' widths
        // as they are for its sake.
        for (PageWork* page : work) {
            if (page->understood && !mapFonts(page, int(m_fonts.size()))) {
                page->understood = false;
                page->scanned.reset();
            }
            everyPage = everyPage && page->understood;
        }
        if (takeSettled(work, *settled, everyPage)) {
            return;
        }

        // Written again: the pages let go of are read again.
        QList<PageWork*> again;
        // Only pages written by the read-ahead worker lack a scan here; the others kept theirs
        // from the first round.
        for (PageWork* page : work) {
            if (page->understood && !page->scanned) {
                again.append(page);
            }
        }
        QtConcurrent::blockingMap(&pool, again, read);
        for (PageWork* page : again) {
            if (!page->understood || !mapFonts(page, int(m_fonts.size()))) {
                page->understood = false;
                page->scanned.reset();
                everyPage = false;
            }
        }

        // One list of votes per font of the document, joined over all pages, so a font's widths no
        // longer depend on the order of the pages.
        std::vector<std::vector<PdfTextRuns::Vote>> votes(size_t(m_fonts.size()));
        for (PageWork* page : work) {
            if (page->scanned) {
                for (qsizetype f = 0; f < page->fontOf.size(); ++f) {
                    if (page->fontOf[f] >= 0) {
                        PdfTextRuns::addVotes(&votes[size_t(page->fontOf[f])],
                                              page->scanned->votes[size_t(f)]);
                    }
                }
            }
        }
        QList<PdfTextRuns::Widths> widths;
        for (int i = 0; i < m_fonts.size(); ++i) {
            const Font& font = m_fonts[i];
            bool changed = false;
            // A font that must not change is still passed on with its own widths, so its text is
            // rewritten against what the file will say.
            widths.append(widthsChangeable(i, everyPage)
                              ? PdfTextRuns::widthsAsDrawn(font.widths, votes[size_t(i)], &changed)
                              : font.widths);
            if (changed) {
                m_newWidths.insert(font.cidFont, widthsArray(widths.last()));
            }
        }
        QtConcurrent::blockingMap(&pool, work, [&widths](PageWork* page) {
            page->written.clear();
            if (!page->scanned) {
                return;
            }
            QList<PdfTextRuns::Widths> pageWidths;
            for (int font : page->fontOf) {
                // A font that draws nothing on the page may have no index; the empty widths keep
                // the list in step with the page's fonts.
                pageWidths.append(font >= 0 ? widths[font] : PdfTextRuns::Widths());
            }
            const QByteArray content = PdfTextRuns::write(*page->scanned, pageWidths);
            if (!content.isEmpty()) {
                page->written = PdfSyntax::deflated(content, kContentLevel);
            }
        });
        for (const PageWork* page : work) {
            if (!page->written.isEmpty()) {
                m_newContent.insert(page->content, page->written);
            }
        }
    }

    // Writes runs of neighbouring codes as groups. With code 0 unset, 1 and 2 at 500 and 600, 3
    // unset and 4 at 250, the result is `[1[500 600]4[250]]`. Unset codes are left out and so keep
    // the font's default width.
    static QByteArray widthsArray(const PdfTextRuns::Widths& widths) {
        QByteArray array = "[";
        bool inGroup = false;
        for (size_t cid = 0; cid < widths.byCode.size(); ++cid) {
            if (widths.byCode[cid] == PdfTextRuns::Widths::kUnset) {
                if (inGroup) {
                    array += ']';
                    inGroup = false;
                }
                continue;
            }
            if (!inGroup) {
                appendToken(&array, QByteArray::number(qulonglong(cid)));
                array += '[';
                inGroup = true;
            }
            appendToken(&array, PdfSyntax::compactNumber(widths.byCode[cid], 6));
        }
        if (inGroup) {
            array += ']';
        }
        return array + ']';
    }

    // Pages' resource dictionaries that read the same (Qt writes one per page) become one.
    void shareResources() {
        QHash<QByteArrayView, int> first;
        QList<int> numbers = m_resourceObjects.values();
        std::sort(numbers.begin(), numbers.end());
        for (int number : numbers) {
            const Object* resources = object(number);
            if (!resources || resources->indirect.streamData >= 0) {
                continue;
            }
            const auto known = first.constFind(resources->indirect.value.text);
            if (known == first.constEnd()) {
                first.insert(resources->indirect.value.text, number);
            } else {
                m_sameAs.insert(number, *known);
            }
        }
    }

    // --- Writing ---

    int newNumber(int old) {
        old = m_sameAs.value(old, old);
        const auto known = m_newNumbers.constFind(old);
        if (known != m_newNumbers.constEnd()) {
            return *known;
        }
        m_order.push_back(old);
        const int number = int(m_order.size());
        m_newNumbers.insert(old, number);
        return number;
    }

    bool isEmptyArray(const Value& value) {
        const Value* array = resolved(&value);
        return array && array->type == Value::Type::Array && array->items.empty();
    }

    // What the top-level dictionary of an object leaves out or writes anew.
    struct TopLevel {
        bool page = false;
        const QByteArray* widths = nullptr;
        bool stream = false;
        bool newFilter = false;
    };

    void writeValue(QByteArray* out, const Value& value, const TopLevel* top, int depth) {
        switch (value.type) {
        case Value::Type::Dictionary:
            out->append("<<");
            for (qsizetype k = 0; k < value.keys.size(); ++k) {
                const QByteArrayView key = value.keys[k];
                const Value& item = value.items[size_t(k)];
                // /Length and the filter keys are left out because written adds its own for the
                // data it stores. An empty /Annots array says nothing and goes, whether it is
                // direct or a reference.
                if (top && ((top->page && key == "Annots" && isEmptyArray(item)) ||
                            (top->stream && key == "Length") ||
                            (top->newFilter && (key == "Filter" || key == "DecodeParms")))) {
                    continue;
                }
                out->append('/').append(key.data(), key.size());
                if (top && top->widths && key == "W") {
                    appendToken(out, *top->widths);
                    continue;
                }
                writeValue(out, item, nullptr, depth + 1);
            }
            // Qt writes a default width alone (/DW) where every glyph of a font has the same
            // width: the widths drawn then go in as a table of their own.
            if (top && top->widths && !value.find("W")) {
                out->append("/W");
                appendToken(out, *top->widths);
            }
            out->append(">>");
            break;
        case Value::Type::Array:
            out->append('[');
            for (const Value& item : value.items) {
                writeValue(out, item, nullptr, depth + 1);
            }
            out->append(']');
            break;
        case Value::Type::Reference:
            // A number kept as its own object, as Qt does with stream lengths, is written in
            // place. It then gets no new number and costs no object.
            if (isNumberObject(value.object)) {
                appendToken(out, object(value.object)->indirect.value.text);
            } else {
                appendToken(out, QByteArray::number(newNumber(value.object)) + " 0 R");
            }
            break;
        default:
            appendToken(out, value.text);
            break;
        }
    }

    // A row of the cross-reference stream. Type 1 is an object in the file, with its offset second
    // and its generation third; type 2 is a packed one, with the object stream's number second and
    // its index there third; type 0 is free.
    struct Entry {
        int type = 0;
        quint64 second = 0;
        quint64 third = 0;
    };

    std::optional<QByteArray> written() {
        QByteArray trailer;
        for (qsizetype k = 0; k < m_xref.trailer.keys.size(); ++k) {
            const QByteArrayView key = m_xref.trailer.keys[k];
            // These keys describe the old cross-reference section and would be wrong for the new
            // one. What remains, such as /Root and /Info, is carried over.
            if (key == "Size" || key == "Prev" || key == "Type" || key == "W" || key == "Index" ||
                key == "Length" || key == "Filter" || key == "DecodeParms") {
                continue;
            }
            // Writing the trailer first is what starts the numbering: its references are the first
            // entries of m_order, and the loop below reaches everything else from them.
            trailer.append('/').append(key.data(), key.size());
            writeValue(&trailer, m_xref.trailer.items[size_t(k)], nullptr, 1);
        }
        // Object and cross-reference streams need PDF 1.5. The four high bytes in the comment mark
        // the file as binary.
        QByteArray out = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
        out.reserve(m_pdf.size() / 2);
        QByteArray packed;
        QByteArray packedIndex;
        // Row 0 is the head of the free list, so from here on the index of a row is the object's
        // number.
        std::vector<Entry> entries(1, Entry{0, 0, 65535});
        int packedCount = 0;
        // m_order grows while values are written, so the loop goes by index and reads the size
        // anew each time; an iterator could be left dangling.
        for (size_t next = 0; next < m_order.size(); ++next) {
            const int old = m_order[next];
            const int number = int(next + 1);
            const Object* source = object(old);
            if (!source) {
                return std::nullopt;
            }
            entries.resize(size_t(number) + 1);
            // Objects without a stream go into the object stream; the format does not allow
            // streams in there, so those are written to the file directly.
            if (source->indirect.streamData < 0) {
                TopLevel top;
                top.page = m_pageObjects.contains(old);
                const auto widths = m_newWidths.constFind(old);
                top.widths = widths != m_newWidths.constEnd() ? &*widths : nullptr;
                appendToken(&packedIndex, QByteArray::number(number));
                // Taken before the value is written: the offset counts from the start of the
                // packed values, not from the start of the stream.
                appendToken(&packedIndex, QByteArray::number(packed.size()));
                writeValue(&packed, source->indirect.value, &top, 0);
                packed.append('\n');
                // The object stream has no number yet; the second field is filled in after the
                // loop.
                entries[size_t(number)] = {2, 0, quint64(packedCount++)};
                continue;
            }
            QByteArrayView data = m_pdf.sliced(source->indirect.streamData, source->streamSize);
            QByteArray compressed;
            TopLevel top;
            top.stream = true;
            if (m_newContent.contains(old)) {
                compressed = m_newContent.value(old);
            } else if (!source->indirect.value.find("Filter") &&
                       !source->indirect.value.find("DecodeParms") && data.size() >= kWorthCompressing) {
                compressed = PdfSyntax::deflated(data, kSmallLevel);
                // Taken only when it saves more than 20 bytes, as `/Filter/FlateDecode` alone
                // costs 19: 100 bytes packed to 79 are used, packed to 80 they are not.
                if (compressed.isEmpty() || compressed.size() + 20 >= data.size()) {
                    compressed.clear();
                }
            }
            if (!compressed.isEmpty()) {
                // A view of `compressed`, which must stay alive until the data is appended below.
                data = compressed;
                top.newFilter = true;
            }
            entries[size_t(number)] = {1, quint64(out.size()), 0};
            out += QByteArray::number(number) + " 0 obj\n";
            writeValue(&out, source->indirect.value, &top, 0);
            // Takes the closing `>>` off again so that the filter and length can be added. readAll
            // made sure that a stream's value is a dictionary, so those are the last two bytes.
            out.chop(2);
            if (top.newFilter) {
                out += "/Filter/FlateDecode";
            }
            out += "/Length " + QByteArray::number(data.size()) + ">>stream\n";
            out.append(data.data(), data.size());
            out += "\nendstream\nendobj\n";
        }
        // The next free number. With ten objects copied there are eleven rows, so the object
        // stream is 11 and the cross-reference stream 12.
        const int packedNumber = int(entries.size());
        // Ends the index, so its last number cannot run into the first value. It is part of the
        // size given as /First.
        packedIndex.append('\n');
        const QByteArray packedData = PdfSyntax::deflated(packedIndex + packed, kSmallLevel);
        if (packedData.isEmpty()) {
            return std::nullopt;
        }
        entries.push_back({1, quint64(out.size()), 0});
        out += QByteArray::number(packedNumber) + " 0 obj\n<</Type/ObjStm/N " +
               QByteArray::number(packedCount) + "/First " + QByteArray::number(packedIndex.size()) +
               "/Filter/FlateDecode/Length " + QByteArray::number(packedData.size()) + ">>stream\n" +
               packedData + "\nendstream\nendobj\n";
        for (Entry& entry : entries) {
            if (entry.type == 2) {
                entry.second = quint64(packedNumber);
            }
        }
        const int xrefNumber = int(entries.size());
        const qsizetype xrefAt = out.size();
        // The cross-reference stream lists itself, so its row must be in place before the table is
        // built and counted for /Size.
        entries.push_back({1, quint64(xrefAt), 0});
        // Finds the bytes needed for the largest offset, which is this last object's. For 70000,
        // shifting by 8 leaves 273, by 16 leaves 1 and by 24 leaves 0, so the width is 3 and a row
        // takes 1 + 3 + 2 = 6 bytes.
        int width = 1;
        while (width < 8 && (quint64(xrefAt) >> (8 * width)) != 0) {
            ++width;
        }
        QByteArray table;
        for (const Entry& entry : entries) {
            appendBigEndian(&table, quint64(entry.type), 1);
            appendBigEndian(&table, entry.second, width);
            appendBigEndian(&table, entry.third, 2);
        }
        const QByteArray tableData = PdfSyntax::deflated(table, kSmallLevel);
        if (tableData.isEmpty()) {
            return std::nullopt;
        }
        // The /W array must give the same field sizes as the rows above. The trailer's keys go
        // into this dictionary, since a file with a cross-reference stream has no separate
        // trailer.
        out += QByteArray::number(xrefNumber) + " 0 obj\n<</Type/XRef/Size " +
               QByteArray::number(entries.size()) + "/W[1 " + QByteArray::number(width) + " 2]" + trailer +
               "/Filter/FlateDecode/Length " + QByteArray::number(tableData.size()) + ">>stream\n" +
               tableData + "\nendstream\nendobj\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
        return out;
    }

    QByteArrayView m_pdf;
    PdfSyntax::CrossReference m_xref;
    // By object number; an empty value marks an object that could not be read. Pointers into it
    // are held across the whole rewrite, so nothing may be erased.
    std::unordered_map<int, std::optional<Object>> m_objects;
    QHash<int, int> m_references; // how often each object is named
    QSet<int> m_visitedNodes;
    QSet<int> m_pageObjects;
    QSet<int> m_resourceObjects;
    QSet<const Value*> m_fontDictionaries;
    QHash<int, int> m_pageFontReferences; // by Type0 font: how often the pages' resources name it
    QHash<int, int> m_fontOfType0;
    QHash<int, int> m_type0Uses; // by CID font: how many Type0 fonts have it
    QList<Font> m_fonts;
    QList<PageWork> m_pages;
    // By the object number of the content stream: its new data, already compressed.
    QHash<int, QByteArray> m_newContent;
    QHash<int, QByteArray> m_newWidths; // by CID font
    // From a resource dictionary that is dropped to the equal one that is kept.
    QHash<int, int> m_sameAs;
    QHash<int, int> m_newNumbers;
    // Old numbers in the new order: position i holds the object that becomes number i + 1.
    std::vector<int> m_order;
};

// The content streams whose data lies whole in `written` (at `offset` of the document), read.
QList<Prepared> preparedIn(qsizetype offset, const QByteArray& written, Settled* settled) {
    QList<Prepared> prepared;
    const QByteArrayView bytes = written;
    qsizetype at = 0;
    for (;;) {
        const qsizetype keyword = bytes.indexOf(" 0 obj", at);
        if (keyword < 0) {
            break;
        }
        qsizetype start = keyword;
        // Steps back over the digits of the object number. If there are none, the conversion below
        // fails and the match is passed over.
        while (start > 0 && bytes[start - 1] >= '0' && bytes[start - 1] <= '9') {
            --start;
        }
        at = keyword + 6;
        bool ok = false;
        const int number = bytes.sliced(start, keyword - start).toInt(&ok);
        const std::optional<IndirectObject> object =
            ok ? PdfSyntax::objectAt(bytes, start, number) : std::nullopt;
        if (!object || object->streamData < 0 || object->value.type != Value::Type::Dictionary) {
            continue;
        }
        const Value* filter = object->value.find("Filter");
        const Value* length = object->value.find("Length");
        if (!filter || filter->text != "/FlateDecode" || object->value.find("DecodeParms") || !length) {
            continue;
        }
        // Qt writes the length after the stream, as an object of its own.
        qsizetype size = -1;
        if (length->type == Value::Type::Number) {
            size = length->text.toLongLong();
        } else if (length->type == Value::Type::Reference) {
            // The newline before the number keeps object 12 from matching inside `112 0 obj`; the
            // + 1 then steps over it.
            const QByteArray head = '\n' + QByteArray::number(length->object) + " 0 obj";
            const qsizetype lengthAt = bytes.indexOf(head, object->streamData);
            const std::optional<IndirectObject> value =
                lengthAt < 0 ? std::nullopt : PdfSyntax::objectAt(bytes, lengthAt + 1, length->object);
            if (value && value->streamData < 0 && value->value.type == Value::Type::Number) {
                size = value->value.text.toLongLong();
            }
        }
        // Still -1 when the length object is not in this piece; a size past the end means that the
        // stream is cut off here.
        if (size < 0 || size > bytes.size() - object->streamData) {
            continue;
        }
        const QByteArrayView raw = bytes.sliced(object->streamData, size);
        // The raw bytes are copied, because the piece they come from is gone by the time compacted
        // compares them.
        Prepared page{offset + object->streamData, raw.toByteArray(), scanned(raw, true), {}, {}};
        if (page.page) {
            page.fonts = fontUse(*page.page);
            const QByteArray content = writtenWith(settled, *page.page);
            page.written = content.isEmpty() ? QByteArray() : PdfSyntax::deflated(content, kContentLevel);
            // The scan is let go as soon as the compressed content exists, which keeps memory low
            // in long documents.
            if (!page.written.isEmpty()) {
                page.page.reset();
            }
        }
        prepared.append(std::move(page));
        // Continues after the data, so compressed bytes that happen to look like an object header
        // are not searched.
        at = object->streamData + size;
    }
    return prepared;
}

} // namespace

struct PdfCompact::ReadAhead {
    QThreadPool pool;
    QList<QFuture<QList<Prepared>>> pending;
    Settled settled; // the worker's while it runs: one worker, taking the pages in order
};

PdfCompact::PdfCompact()
    : m_readAhead(std::make_unique<ReadAhead>()) {
    // One worker: the drawing and the shaping workers have the other cores.
    m_readAhead->pool.setMaxThreadCount(1);
}

// The worker writes to `settled`, which would be destroyed before the pool because members go in
// reverse order. Waiting here lets it finish first.
PdfCompact::~PdfCompact() {
    m_readAhead->pool.waitForDone();
}

// `offset` is where the first byte of `written` lies in the finished document. Pieces must be
// handed in in document order, since widths are settled in the order of these calls, and a stream
// split between two pieces is not found in either.
void PdfCompact::readAhead(qsizetype offset, QByteArray written) {
    Settled* settled = &m_readAhead->settled;
    m_readAhead->pending.append(
        QtConcurrent::run(&m_readAhead->pool, [offset, written = std::move(written), settled] {
            return preparedIn(offset, written, settled);
        }));
}

QByteArray PdfCompact::compacted(const QByteArray& pdf) {
    QHash<qsizetype, Prepared> prepared;
    // takeResult waits for each piece, so after this loop the worker no longer touches `settled`
    // and Document can go on using it from this thread.
    for (QFuture<QList<Prepared>>& each : m_readAhead->pending) {
        for (Prepared& page : each.takeResult()) {
            prepared.insert(page.data, std::move(page));
        }
    }
    m_readAhead->pending.clear();
    std::optional<PdfSyntax::CrossReference> xref = PdfSyntax::readCrossReference(pdf);
    if (!xref) {
        // A document whose cross-reference data cannot be read goes back as it came.
        return pdf;
    }
    Document document(pdf, std::move(*xref));
    const std::optional<QByteArray> result = document.rewritten(&prepared, &m_readAhead->settled);
    return result && result->size() < pdf.size() ? *result : pdf;
}
