/*
 * Turns a loaded layout into pages by walking its bands over the linked datasets, then hands the
 * pages to the preview, the printer or an export. prepareReport keeps a RunState on the stack,
 * points run_ at it and takes its pages when the run succeeds; meanwhile the layout's expressions
 * call back into that RunState for variables, fields, counts and functions. Within a run, setUp
 * sorts the bands into page bands, sections and groups, runSection steps through the records, and
 * printBand changes page when a band does not fit. The cursor, current section and current group
 * are shared by the whole run, so the order in which they are set decides what an expression sees.
 */
#include "platform/report/report.h"

#include <algorithm>
#include <optional>

#include "platform/report/expression.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/progress.h"
#include "platform/rtl/sysutils.h"

namespace report {

namespace {
// Stands for [TOTALPAGES#] until the last page is known.
const std::string kTotalPagesMark = "\x01TOTALPAGES\x01";

} // namespace

// One preparation of a layout: the run-time view of its bands and the pages being filled. Also the
// evaluation context of every expression in the layout.
class RunState : public EvalContext {
public:
    explicit RunState(Report& r) : r_(r) {}

    void run();

    Value identifier(const std::string& name) override;
    Value field(const std::string& link, const std::string& field) override;
    Value count(const std::string& bandName) override;
    Value call(const std::string& name, const std::vector<Value>& args) override;

    // 0 until startPage opens the first page. It is raised before the page header runs, so the
    // header already sees its own number.
    int pageNo = 0;

private:
    struct MemoRt {
        // Null for lines, rectangles and pictures, which still get an entry so that the indexes
        // match.
        Memo* memo = nullptr;
        // The text `tmpl` was parsed from; buildItems compares it with the memo's current text to
        // notice a change made during the run.
        std::string source;
        std::optional<TextTemplate> tmpl;
        // The text uses PAGE#, so items built before a page break carry the old number and have to
        // be built again.
        bool mentionsPage = false;
        std::optional<Expression> highlight;
    };
    struct BandRt {
        Band* band = nullptr;
        const Script::Handler* before = nullptr;
        const Script::Handler* after = nullptr;
        std::vector<MemoRt> memos; // parallel to the memo objects of the band, in order
        bool empty = true;         // no height and no objects: only its events run
        bool mentionsPage = false;
    };
    struct GroupRt {
        BandRt* header = nullptr;
        BandRt* footer = nullptr;
        std::optional<Expression> cond;
        // Set when the condition is a plain field reference; the value is then read straight from
        // the link and `cond` is not evaluated per record.
        DataLink* fastLink = nullptr;
        int fastField = -1;
        rtl::Variant value;
        // The section's count when the group opened; COUNT subtracts it to get the group's own
        // records.
        int64_t countAtStart = 0;
    };
    struct SectionRt {
        BandRt* master = nullptr;
        DataLink* link = nullptr;
        std::vector<GroupRt> groups;
        // Records whose master band was visible. A record hidden by the before-print handler is
        // not counted.
        int64_t count = 0;
    };

    const Script::Handler* resolveHandler(const std::string& name);
    void setUp();
    void runSection(SectionRt& s);
    // The group's value for the current record: a field's where its link holds it, else in `scratch`.
    const rtl::Variant& groupValue(GroupRt& g, rtl::Variant& scratch) {
        // The result may refer into the link rather than to `scratch`, so runSection copies what
        // it must keep before it moves the link.
        if (g.fastLink) return g.fastLink->fieldValueRef(g.fastField, scratch);
        return scratch = g.cond->eval(*this).v;
    }
    void fire(const Script::Handler* h, ReportComponent& sender) {
        if (h) (*h)(sender);
    }
    void showBand(BandRt& b, bool pageBand = false);
    void printBand(BandRt& b, bool pageBand);
    double buildItems(BandRt& b, std::vector<PageItem>& items);
    void startPage();
    void endPage();
    DataLink& linkNamed(const std::string& name);

    Report& r_;
    Page* page_ = nullptr;
    PreparedReport out_;
    // Sections, groups and the page band pointers point into this vector, so it must not grow once
    // setUp has begun to hand out addresses.
    std::vector<BandRt> bands_;
    std::vector<SectionRt> sections_;
    // The first band of each kind in the layout is the one used; null when there is none.
    BandRt *pageHeader_ = nullptr, *columnHeader_ = nullptr, *pageFooter_ = nullptr, *summary_ = nullptr;
    const Script::Handler* pageBefore_ = nullptr;
    // cursorY_ is the top of the next band, measured from the top edge of the page; bodyBottom_ is
    // where body bands must end to leave room for the footer.
    double cursorY_ = 0, bodyBottom_ = 0;
    // True once a body band has been printed on the current page; page bands do not set it.
    bool bodyOnPage_ = false;
    rtl::TDateTime now_ = 0;
    // Together with currentGroup_ this tells COUNT whether to answer for the open group or for the
    // whole section.
    SectionRt* currentSection_ = nullptr;
    GroupRt* currentGroup_ = nullptr;
    int64_t currentLine_ = 0;
    // Nesting of layout variables being evaluated; identifier uses it to stop a definition that
    // refers to itself.
    int depth_ = 0;
    // The last picture's bytes and its decoded image, so that a run of equal pictures is decoded
    // once and shared by the items. Pictures that alternate are decoded each time.
    std::string lastImageBytes_;
    std::shared_ptr<const Image> lastImage_;
    rtl::Progress* progress_ = nullptr;
    // Lets prepareReport set progress_ and take out_ when the run ends.
    friend class Report;
};

// ---------------------------------------------------------------- evaluation

Value RunState::identifier(const std::string& name) {
    // Names are tried in a fixed order: built-ins, script variables, the layout's variables, then
    // the value handler. A script or layout variable therefore cannot replace PAGE# or DATE.
    if (rtl::SameText(name, "PAGE#")) return Value{rtl::Variant(pageNo), {}, false};
    // The last page is not known yet, so the text carries a mark that run replaces at the end; the
    // numeric value stays 0.
    if (rtl::SameText(name, "TOTALPAGES#")) return Value{rtl::Variant(0), kTotalPagesMark, true};
    if (rtl::SameText(name, "DATE"))
        return Value{rtl::Variant::FromDateTime(rtl::DateOf(now_)), rtl::DateToStr(now_), true};
    if (rtl::SameText(name, "TIME"))
        return Value{rtl::Variant::FromDateTime(rtl::TimeOf(now_)), rtl::TimeToStr(now_), true};
    if (rtl::SameText(name, "LINE") || rtl::SameText(name, "LINE#"))
        return Value{rtl::Variant(static_cast<long long>(currentLine_)), {}, false};
    if (r_.script_) {
        rtl::Variant v;
        if (r_.script_->getVariable(name, v)) return Value{std::move(v), {}, false};
    }
    if (r_.layout_) {
        for (auto& var : r_.layout_->variables) {
            if (!rtl::SameText(var.name, name)) continue;
            // An empty definition leaves the loop and so falls through to onGetValue.
            if (var.value.empty()) break;
            // The depth is tested before it is raised, so 17 nested evaluations pass and the 18th
            // throws. The limit counts nesting and does not look for cycles, so a legitimate chain
            // that long throws too.
            if (depth_ > 16) throw rtl::Exception("La variable '" + name + "' se define a sí misma");
            ++depth_;
            // Lowers the depth on an exception as well as on a normal return.
            struct Guard {
                int& d;
                ~Guard() { --d; }
            } guard{depth_};
            return Expression::parse(var.value).eval(*this);
        }
    }
    rtl::Variant v;
    if (r_.onGetValue) r_.onGetValue(name, v);
    // With no handler, or one that leaves `v` untouched, the result is an empty value and not an
    // error.
    return Value{std::move(v), {}, false};
}

DataLink& RunState::linkNamed(const std::string& name) {
    DataLink* l = r_.dataLink(name);
    if (!l)
        throw rtl::Exception("El reporte '" + r_.name() + "' no tiene enlazado el conjunto de datos '" +
                             name + "'");
    return *l;
}

Value RunState::field(const std::string& link, const std::string& fieldName) {
    DataLink& l = linkNamed(link);
    int i = l.requireField(fieldName);
    // Carries both the raw value and the link's display text for the same field.
    return Value{l.fieldValue(i), l.fieldDisplayText(i), true};
}

// Counts the records of the section whose master band has this name. In a group's header or footer
// it counts that group alone: if the group opened at 5 and the section now stands at 8, the footer
// gets 3. While the master band prints, no group is current and the record being printed is not
// counted yet, so the first record sees 0.
Value RunState::count(const std::string& bandName) {
    for (auto& s : sections_) {
        if (!rtl::SameText(s.master->band->name(), bandName)) continue;
        if (currentGroup_ && currentSection_ == &s)
            return Value{
                rtl::Variant(static_cast<long long>(s.count - currentGroup_->countAtStart)), {}, false};
        return Value{rtl::Variant(static_cast<long long>(s.count)), {}, false};
    }
    throw rtl::Exception("COUNT: el reporte no tiene la banda de datos '" + bandName + "'");
}

Value RunState::call(const std::string& name, const std::vector<Value>& args) {
    std::vector<rtl::Variant> params;
    for (auto& a : args)
        params.push_back(a.v);
    return Value{r_.callFunction(name, params), {}, false};
}

// ---------------------------------------------------------------- set-up

const Script::Handler* RunState::resolveHandler(const std::string& name) {
    // No handler name means no event; a name that the script does not define is an error, raised
    // before any page is made.
    if (name.empty()) return nullptr;
    const Script::Handler* h = r_.script_ ? r_.script_->handler(name) : nullptr;
    if (!h)
        throw rtl::Exception("El guion del reporte '" + r_.name() + "' no tiene el procedimiento '" + name +
                             "'");
    return h;
}

// Resolves everything the layout names before the run touches a dataset, so a missing handler,
// link or group field fails early. It works in two passes: the first builds all BandRt entries,
// the second takes pointers to them. Bands are matched by position: group headers belong to the
// next master band, outermost first, and footers to the last master band before them.
void RunState::setUp() {
    if (!r_.layout_) throw rtl::Exception("El reporte no tiene diseño");
    page_ = r_.layout_->page.get();
    pageBefore_ = resolveHandler(page_->onBeforePrint);
    bands_.reserve(page_->bands.size());
    for (auto& bp : page_->bands) {
        BandRt b;
        b.band = bp.get();
        b.before = resolveHandler(bp->onBeforePrint);
        b.after = resolveHandler(bp->onAfterPrint);
        // Such a band still fires its events, but it takes no space and does not cause a page
        // break.
        b.empty = bp->height <= 0 && bp->objects.empty();
        for (auto& o : bp->objects) {
            MemoRt m;
            if (Memo* memo = o->asMemo()) {
                m.memo = memo;
                // Literal text has no template; buildItems copies it as it stands.
                if (!memo->textIsLiteral()) {
                    m.source = memo->text();
                    m.tmpl = TextTemplate::parse(m.source);
                    m.mentionsPage = m.tmpl->mentions("PAGE#");
                }
                if (memo->highlight) m.highlight = Expression::parse(memo->highlight->condition);
            }
            b.mentionsPage = b.mentionsPage || m.mentionsPage;
            // Pushed for each object, memo or not, because buildItems walks objects and memos with
            // one index.
            b.memos.push_back(std::move(m));
        }
        bands_.push_back(std::move(b));
    }
    std::vector<BandRt*> pendingHeaders;
    for (auto& b : bands_) {
        switch (b.band->kind()) {
        case BandKind::PageHeader:
            if (!pageHeader_) pageHeader_ = &b;
            break;
        case BandKind::ColumnHeader:
            if (!columnHeader_) columnHeader_ = &b;
            break;
        case BandKind::PageFooter:
            if (!pageFooter_) pageFooter_ = &b;
            break;
        case BandKind::ReportSummary:
            if (!summary_) summary_ = &b;
            break;
        case BandKind::GroupHeader:
            pendingHeaders.push_back(&b);
            break;
        case BandKind::MasterData: {
            SectionRt s;
            s.master = &b;
            s.link = &linkNamed(b.band->dataSet);
            // The headers were collected in layout order, so index 0 is the outermost group and a
            // change there also restarts the groups after it.
            for (BandRt* h : pendingHeaders) {
                GroupRt g;
                g.header = h;
                g.cond = Expression::parse(h->band->condition);
                std::string ln, fn;
                if (g.cond->isFieldReference(&ln, &fn)) {
                    g.fastLink = &linkNamed(ln);
                    g.fastField = g.fastLink->requireField(fn);
                }
                s.groups.push_back(std::move(g));
            }
            pendingHeaders.clear();
            sections_.push_back(std::move(s));
            break;
        }
        case BandKind::GroupFooter: {
            // Footers after a master band close its groups from the innermost out.
            GroupRt* target = nullptr;
            if (!sections_.empty())
                for (auto it = sections_.back().groups.rbegin(); it != sections_.back().groups.rend(); ++it)
                    if (!it->footer) {
                        target = &*it;
                        break;
                    }
            if (!target)
                throw rtl::Exception("Diseño de reporte '" + r_.name() + "' inválido: el pie " +
                                     b.band->name() + " no cierra ningún grupo");
            target->footer = &b;
            break;
        }
        }
    }
    // A group header needs a master band after it, or there would be no records to group.
    if (!pendingHeaders.empty())
        throw rtl::Exception("Diseño de reporte '" + r_.name() + "' inválido: el grupo " +
                             pendingHeaders.front()->band->name() + " no tiene banda de datos");
    // With a page height of 297, a bottom margin of 10 and a footer of 15, body bands may reach
    // down to 272.
    bodyBottom_ = page_->height - page_->margins.bottom - (pageFooter_ ? pageFooter_->band->height : 0);
}

// ---------------------------------------------------------------- run

void RunState::run() {
    setUp();
    // Read once, so DATE and TIME agree on all pages however long the run takes.
    now_ = rtl::Now();
    out_.name = r_.name();
    out_.title = r_.layout_->title.empty() ? r_.name() : r_.layout_->title;

    std::vector<DataLink*> started;
    // Ends the run on the links when run returns or throws. It holds a reference to `started`,
    // which must be declared first so that it outlives this object.
    struct EndRuns {
        std::vector<DataLink*>& links;
        ~EndRuns() {
            for (DataLink* l : links)
                l->endRun();
        }
    } endRuns{started};
    for (DataLink* l : r_.links_) {
        l->beginRun();
        // Added after beginRun succeeds, so a link whose beginRun threw gets no endRun.
        started.push_back(l);
    }

    // The script starts with the links already in their run, and before any band or page event can
    // reach it.
    if (r_.script_) r_.script_->start();
    fire(pageBefore_, *page_);
    startPage();
    for (auto& s : sections_)
        runSection(s);
    // From here on COUNT gives whole-section totals, which is what the summary band sees.
    currentSection_ = nullptr;
    currentGroup_ = nullptr;
    if (summary_) showBand(*summary_);
    endPage();

    // Replaces the mark in the finished items: on the third of twelve pages, "3 / " followed by
    // the mark becomes "3 / 12".
    std::string total = std::to_string(pageNo);
    for (auto& p : out_.pages)
        for (auto& it : p.items) {
            size_t pos;
            while ((pos = it.text.find(kTotalPagesMark)) != std::string::npos)
                it.text.replace(pos, kTotalPagesMark.size(), total);
        }
}

// Prints one master band over its dataset, with group headers and footers around the records. It
// reads one record ahead to find a group change, then steps back so that the footers see the old
// record. The link is left on the last record, which the closing footers read and a later summary
// band can read too.
void RunState::runSection(SectionRt& s) {
    DataLink& link = *s.link;
    currentSection_ = &s;
    link.first();
    // A dataset without records prints no group header or footer; its COUNT stays 0.
    if (link.eof()) return;
    const size_t n = s.groups.size();
    std::vector<rtl::Variant> next(n);
    // All group values are taken before any header prints, so each later comparison is against the
    // group's first record.
    for (size_t i = 0; i < n; ++i)
        s.groups[i].value = groupValue(s.groups[i], next[i]);
    for (size_t i = 0; i < n; ++i) {
        s.groups[i].countAtStart = s.count;
        currentGroup_ = &s.groups[i];
        showBand(*s.groups[i].header);
    }
    currentGroup_ = nullptr;
    for (;;) {
        // progress_ is null in a RunState that prepareReport did not set up.
        if (progress_) progress_->Step(pageNo);
        // One more than the records counted so far, so hidden records leave no gap in LINE. It is
        // set before the before-print handler, which can read it.
        currentLine_ = s.count + 1;
        BandRt& m = *s.master;
        fire(m.before, *m.band);
        // Done here and not through showBand because the count must rise between printing and the
        // after-print handler: the memos see the count without this record, the handler with it.
        if (m.band->visible()) {
            if (!m.empty) printBand(m, false);
            ++s.count;
            fire(m.after, *m.band);
        }
        int64_t here = link.bookmark();
        link.next();
        if (link.eof()) {
            // Back to the last record, since moving past it left the link at its end and the
            // closing footers still read fields.
            link.gotoBookmark(here);
            break;
        }
        // A group on a field compares the field's value where the link holds it; a value is kept
        // only from the first group that changes on (its header and those inside it start anew).
        size_t changed = n;
        for (size_t i = 0; i < n; ++i) {
            GroupRt& g = s.groups[i];
            const rtl::Variant& v = groupValue(g, next[i]);
            // The first group that differs takes all inner ones with it. Going from (A, 1) to (B,
            // 1) sets `changed` to 0, so the second group also closes and reopens though its own
            // value is still 1.
            if (changed == n && v != g.value) changed = i;
            // When groupValue answered with the scratch itself, the value is already in place and
            // needs no copy.
            if (changed != n && &v != &next[i]) next[i] = v;
        }
        if (changed == n) continue;
        // The footers see the group's last record, the headers the new group's first.
        int64_t there = link.bookmark();
        link.gotoBookmark(here);
        // Runs from the innermost group out to the first changed one: with n = 3 and changed = 1
        // it visits 2, then 1. The decrement inside the test keeps the unsigned index from
        // wrapping when `changed` is 0.
        for (size_t i = n; i-- > changed;) {
            currentGroup_ = &s.groups[i];
            if (s.groups[i].footer) showBand(*s.groups[i].footer);
        }
        link.gotoBookmark(there);
        for (size_t i = changed; i < n; ++i) {
            s.groups[i].value = std::move(next[i]);
            // Set before the header prints, so COUNT in a group's header starts at 0.
            s.groups[i].countAtStart = s.count;
            currentGroup_ = &s.groups[i];
            showBand(*s.groups[i].header);
        }
        currentGroup_ = nullptr;
    }
    // At the end of the data all groups close, innermost first, whether or not their values
    // changed.
    for (size_t i = n; i-- > 0;) {
        currentGroup_ = &s.groups[i];
        if (s.groups[i].footer) showBand(*s.groups[i].footer);
    }
    currentGroup_ = nullptr;
}

// Fires the band's events around its printing. The before handler runs first because it may hide
// the band; a hidden band then neither prints nor fires its after handler.
void RunState::showBand(BandRt& b, bool pageBand) {
    fire(b.before, *b.band);
    if (!b.band->visible()) return;
    if (!b.empty) printBand(b, pageBand);
    fire(b.after, *b.band);
}

// Builds the band's items first, because its height is known only once memos have grown, then
// places them at the cursor, changing page if needed.
void RunState::printBand(BandRt& b, bool pageBand) {
    {
        std::vector<PageItem> items;
        double h = buildItems(b, items);
        // A page band never breaks the page; otherwise a footer printed below bodyBottom_ would
        // call endPage again without end. A body band taller than the page is printed where it is
        // when it comes first, since a new page would give it no more room. The small tolerance
        // keeps rounding from moving a band that just fits.
        if (!pageBand && bodyOnPage_ && cursorY_ + h > bodyBottom_ + 1e-6) {
            endPage();
            startPage();
            // The items were built with the old page number. Building them again evaluates their
            // expressions a second time, so value and function handlers may be called twice for
            // one band.
            if (b.mentionsPage) {
                items.clear();
                h = buildItems(b, items);
            }
        }
        // Taken after the possible page break, since startPage adds to the vector and could leave
        // an earlier reference dangling.
        auto& page = out_.pages.back();
        for (auto& it : items) {
            // Item positions are relative to the band until here; this makes them relative to the
            // page.
            it.left += page_->margins.left;
            it.top += cursorY_;
            page.items.push_back(std::move(it));
        }
        cursorY_ += h;
        if (!pageBand) bodyOnPage_ = true;
    }
}

// Turns the band's objects into page items, positioned within the band, and returns the height the
// band needs. That is its design height or the lowest edge of a visible item, whichever is
// greater; objects below a memo that grew are not moved down.
double RunState::buildItems(BandRt& b, std::vector<PageItem>& items) {
    double height = b.band->height;
    size_t mi = 0;
    for (auto& op : b.band->objects) {
        // Relies on `memos` having one entry per object in the same order, so objects must not be
        // added to the band or reordered during a run.
        MemoRt& rt = b.memos[mi++];
        ReportObject& o = *op;
        PageItem it;
        it.name = o.name();
        it.band = b.band->name();
        it.left = o.left;
        it.top = o.top;
        it.width = o.width;
        it.height = o.height;
        it.visible = o.visible();
        switch (o.kind()) {
        case ObjectKind::Memo: {
            Memo& m = *rt.memo;
            it.kind = ItemKind::Text;
            it.font = m.font;
            it.hAlign = m.hAlign;
            it.vAlign = m.vAlign;
            it.wordWrap = m.wordWrap;
            it.fill = m.fill;
            it.frame = m.frame;
            it.html = m.allowHtml;
            // A hidden memo is still passed on as an item, but its expressions are not evaluated.
            if (!it.visible) break;
            if (m.textIsLiteral()) {
                it.text = m.text();
            } else {
                // A handler may have changed the memo's text since the last record, so the
                // template is parsed again when the text differs, and reused otherwise.
                if (!rt.tmpl || rt.source != m.text()) {
                    rt.source = m.text();
                    rt.tmpl = TextTemplate::parse(rt.source);
                }
                it.text = rt.tmpl->expand(*this, m.displayFormat);
            }
            // Overrides only what the highlight sets; a highlight without a fill or font colour
            // leaves the memo's own.
            if (rt.highlight && rt.highlight->evalBoolean(*this)) {
                if (m.highlight->fill) it.fill = m.highlight->fill;
                if (m.highlight->fontColor) it.font.color = *m.highlight->fontColor;
            }
            // Needs the final text and font, so it comes after the expansion and the highlight;
            // fitTextToBox then works with the grown height. A memo never shrinks below its design
            // height.
            if (m.growToFit) it.height = std::max(it.height, measureTextHeight(it));
            fitTextToBox(it);
            break;
        }
        case ObjectKind::Line: {
            auto& l = static_cast<LineObject&>(o);
            it.kind = ItemKind::Line;
            it.lineColor = l.color;
            it.lineWidth = l.lineWidth;
            break;
        }
        case ObjectKind::Rectangle: {
            auto& rc = static_cast<RectangleObject&>(o);
            it.kind = ItemKind::Rectangle;
            it.lineColor = rc.color;
            it.lineWidth = rc.lineWidth;
            it.fill = rc.fill;
            break;
        }
        case ObjectKind::Picture: {
            auto& p = static_cast<PictureObject&>(o);
            it.kind = ItemKind::Picture;
            it.frame = p.frame;
            it.center = p.center;
            it.keepAspectRatio = p.keepAspectRatio;
            if (!it.visible || p.dataSet.empty() || p.dataField.empty()) break;
            rtl::Variant v = linkNamed(p.dataSet).fieldValue(p.dataField);
            if (v.IsEmptyOrNull()) break;
            const std::string& bytes = v.AsBlob();
            // A change of bytes replaces the cached image; items made earlier keep theirs through
            // the shared pointer.
            if (!lastImage_ || bytes != lastImageBytes_) {
                lastImageBytes_ = bytes;
                lastImage_ = decodeImage(bytes);
            }
            it.image = lastImage_;
            break;
        }
        }
        // With a band height of 10, a memo at top 2 that grew to 14 makes the band 16 high. Hidden
        // items do not count.
        if (it.visible) height = std::max(height, it.top + it.height);
        items.push_back(std::move(it));
    }
    return height;
}

void RunState::startPage() {
    PreparedPage p;
    p.width = page_->width;
    p.height = page_->height;
    p.margins = page_->margins;
    // The page must be in out_ before the header bands run, because printBand adds their items to
    // the last page.
    out_.pages.push_back(std::move(p));
    ++pageNo;
    cursorY_ = page_->margins.top;
    // Cleared before the headers print, so a page holding only its headers still counts as empty
    // for the overflow test.
    bodyOnPage_ = false;
    currentLine_ = 0;
    if (pageHeader_) showBand(*pageHeader_, true);
    if (columnHeader_) showBand(*columnHeader_, true);
}

// Prints the page footer at its fixed place above the bottom margin, wherever the body ended. It
// runs before startPage raises pageNo, so the footer shows the number of the page it closes.
void RunState::endPage() {
    if (!pageFooter_) return;
    cursorY_ = page_->height - page_->margins.bottom - pageFooter_->band->height;
    showBand(*pageFooter_, true);
}

// ---------------------------------------------------------------- Report

Report::Report() = default;
Report::Report(const std::string& layoutName) {
    loadEmbedded(layoutName);
}
Report::~Report() = default;

void Report::loadEmbedded(const std::string& layoutName) {
    loadFromJson(embeddedLayoutText(layoutName));
}

void Report::loadFromJson(const std::string& json) {
    // Parsed before anything is replaced, so a layout that fails to parse leaves the current one
    // and its prepared pages as they were.
    layout_ = parseLayout(json);
    prepared_ = {};
    // A script already set stays in place when none is registered under the layout's name.
    if (auto s = createScript(layout_->name)) setScript(std::move(s));
}

Layout& Report::layout() {
    if (!layout_) throw rtl::Exception("El reporte no tiene diseño");
    return *layout_;
}

const std::string& Report::name() const {
    // Gives the returned reference something lasting to refer to when no layout is loaded.
    static const std::string none;
    return layout_ ? layout_->name : none;
}

void Report::setScript(std::unique_ptr<Script> script) {
    script_ = std::move(script);
    if (script_) script_->report_ = this;
}

void Report::setDataLink(DataLink& link) {
    // One link per user name: a new one replaces the old. The links are not owned and their names
    // are read here, so a link must be removed before it is destroyed.
    removeDataLink(link.userName());
    links_.push_back(&link);
}

void Report::removeDataLink(const std::string& userName) {
    links_.erase(std::remove_if(links_.begin(), links_.end(),
                                [&](DataLink* l) { return rtl::SameText(l->userName(), userName); }),
                 links_.end());
}

DataLink* Report::dataLink(const std::string& userName) const {
    for (DataLink* l : links_)
        if (rtl::SameText(l->userName(), userName)) return l;
    return nullptr;
}

// Keeps just the name: "function IsOpen(x: Integer): Boolean;" is stored as "IsOpen". Text without
// the leading keyword is taken whole, the category and description are ignored, and a name already
// registered, in whatever case, is not added again.
void Report::addFunction(const std::string& declaration, const std::string&, const std::string&) {
    std::string d = rtl::Trim(declaration);
    if (rtl::StartsText("function ", d) || rtl::StartsText("procedure ", d)) {
        d = rtl::TrimLeft(d.substr(d.find(' ') + 1));
        size_t e = d.find_first_of(" :(;");
        if (e != std::string::npos) d = d.substr(0, e);
    }
    // Reached for blank text, or when nothing stands before the first delimiter, as in "function
    // ;".
    if (d.empty()) throw rtl::Exception("Declaración de función vacía");
    if (!hasFunction(d)) functions_.push_back(d);
}

bool Report::hasFunction(const std::string& name) const {
    for (auto& f : functions_)
        if (rtl::SameText(f, name)) return true;
    return false;
}

rtl::Variant Report::callFunction(const std::string& name, const std::vector<rtl::Variant>& params) {
    if (!hasFunction(name))
        throw rtl::Exception("El reporte '" + this->name() + "' no tiene registrada la función '" + name +
                             "'");
    rtl::Variant result;
    // A registered function with no handler gives an empty result; only an unregistered name
    // throws.
    if (onUserFunction) onUserFunction(name, params, result);
    return result;
}

ReportObject* Report::findObject(const std::string& n) const {
    return layout_ ? layout_->findObject(n) : nullptr;
}

Memo* Report::findMemo(const std::string& n) const {
    ReportObject* o = findObject(n);
    return o ? o->asMemo() : nullptr;
}

Band* Report::findBand(const std::string& n) const {
    return layout_ ? layout_->findBand(n) : nullptr;
}

// Replaces the expression of a variable the layout has, or adds a new one. It goes through
// layout(), so it throws when no layout is loaded.
void Report::setVariable(const std::string& n, const std::string& expression) {
    for (auto& v : layout().variables)
        if (rtl::SameText(v.name, n)) {
            v.value = expression;
            return;
        }
    layout().variables.push_back({n, "", expression});
}

rtl::Variant Report::variable(const std::string& n) {
    // During a run the live state answers, with its current page and line.
    if (run_) return run_->identifier(n).v;
    // Outside a run a bare state is enough for scripts, layout variables and the value handler. It
    // has no pages or sections: PAGE# is 0, and a variable whose expression uses COUNT throws.
    RunState idle(*this);
    return idle.identifier(n).v;
}

void Report::prepareReport() {
    // A handler that runs during the preparation must not start another one, which would replace
    // run_ and the pages under it.
    if (run_) throw rtl::Exception("El reporte '" + name() + "' ya se está preparando");
    // Dropped first, so a failed run leaves no pages from an earlier one to be exported by
    // mistake.
    prepared_ = {};
    rtl::Progress progress("Preparando el reporte");
    RunState state(*this);
    state.progress_ = &progress;
    run_ = &state;
    try {
        state.run();
    } catch (...) {
        // `state` is about to be destroyed, so run_ must not keep pointing at it; clearing it also
        // lets the report be prepared again.
        run_ = nullptr;
        throw;
    }
    run_ = nullptr;
    prepared_ = std::move(state.out_);
}

int Report::currentPage() const {
    return run_ ? run_->pageNo : 0;
}

void Report::showReport() {
    prepareReport();
    showPreparedReport();
}

void Report::showPreparedReport() {
    // Created before onPreview so that the hook has a form to set up. The same form is used for
    // later previews and keeps its settings.
    if (!previewForm_) previewForm_ = std::make_unique<PreviewForm>();
    if (onPreview) onPreview(*this);
    previewSink()(*this, prepared_);
}

void Report::print() {
    prepareReport();
    printPrepared();
}

void Report::printPrepared() {
    printSink()(*this, prepared_);
}

namespace {
// Guards Report's own export methods; the free export functions take whatever pages they are
// given.
void requirePages(const Report& r) {
    if (r.preparedReport().empty()) throw rtl::Exception("El reporte '" + r.name() + "' no está preparado");
}
} // namespace

std::vector<std::filesystem::path> exportPdf(const PreparedReport& pages, const PdfExportSettings& settings,
                                             const std::filesystem::path& path) {
    writePdf(pages, settings, path);
    return {path};
}

std::vector<std::filesystem::path> exportRtf(const PreparedReport& pages, const RtfExportSettings& settings,
                                             const std::filesystem::path& path) {
    writeRtf(pages, settings, path);
    return {path};
}

std::vector<std::filesystem::path> exportBmp(const PreparedReport& pages, const BmpExportSettings& settings,
                                             const std::filesystem::path& path) {
    // The flag selects BMP; exportToPng passes false for the same writer.
    return writeImages(pages, settings.resolution, true, path);
}

std::vector<std::filesystem::path> Report::exportToPdf(const std::filesystem::path& path) {
    requirePages(*this);
    return exportPdf(prepared_, pdfExport, path);
}

std::vector<std::filesystem::path> Report::exportToRtf(const std::filesystem::path& path) {
    requirePages(*this);
    return exportRtf(prepared_, rtfExport, path);
}

std::vector<std::filesystem::path> Report::exportToBmp(const std::filesystem::path& path) {
    requirePages(*this);
    return exportBmp(prepared_, bmpExport, path);
}

std::vector<std::filesystem::path> Report::exportToPng(const std::filesystem::path& path) {
    requirePages(*this);
    // PNG has no settings of its own and uses the BMP resolution.
    return writeImages(prepared_, bmpExport.resolution, false, path);
}

std::vector<std::filesystem::path> Report::exportToText(const std::filesystem::path& path) {
    requirePages(*this);
    rtl::WriteFileWhole(path.string(), textDump(prepared_));
    return {path};
}

} // namespace report
