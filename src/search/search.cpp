#include "search.h"

#include <QLocale>
#include <QSet>
#include <algorithm>

#include "database.h"
#include "guards.h"
#include "listsession.h"
#include "prompts.h"
#include "traits.h"
#include "workinglist.h"

namespace {
const QString kCodeNotFound = QStringLiteral("Код не найден");
const QString kContextNotFound = QStringLiteral("Контекст не найден");
const QString kLastLevel = QStringLiteral("Это последний уровень");

QString folded(const QString& code) {
    return code.toCaseFolded();
}

// The LIKE operand that matches value literally, with '\' as the escape character.
QString literalPattern(const QString& value) {
    QString out;
    for (QChar c : value) {
        if (c == '%' || c == '_' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out;
}
}  // namespace

void SearchResult::clear() {
    rows_.clear();
    byCode_.clear();
    current_ = -1;
}

void SearchResult::append(Row row) {
    byCode_.insert(folded(row.code), int(rows_.size()));  // a later duplicate keeps the first
    rows_.push_back(std::move(row));
}

int SearchResult::find(const QString& code) const {
    return byCode_.value(folded(code), -1);
}

void PendingCodes::assign(std::vector<QString> codes) {
    codes_ = std::move(codes);
    next_ = 0;
}

void PendingCodes::clear() {
    assign({});
}

bool PendingCodes::contains(const QString& fragment) const {
    return std::any_of(codes_.begin() + qsizetype(next_), codes_.end(),
                       [&fragment](const QString& code) { return code.contains(fragment); });
}

QString PendingCodes::takeFirst() {
    return empty() ? QString() : codes_[next_++];
}

Search::Search(ListSession& session, const ClassifierTraits& traits, AskSearchText ask)
    : s_(session), traits_(traits), ask_(std::move(ask)) {}

void Search::capture() {
    s_.capture();
    s_.saveListSnapshot(s_.undoFile());
}

bool Search::makeCurrent(const QString& code) {
    const int row = locateCode({code, false});
    if (row >= 0) {
        makeRowCurrent(row);
    }
    return row >= 0;
}

void Search::makeRowCurrent(int row) {
    s_.list().setCurrent(row);
    s_.followCurrentCode();
}

int Search::locateCode(const CodeForm& form) const {
    const WorkingList& list = s_.list();
    for (int r = 0; r < list.count(); ++r) {
        if (form.matches(list.code(r))) {
            return r;
        }
    }
    return -1;
}

bool Search::queryTypedCode(const QString& typed) {
    const QString head = "SELECT K_O_D\n FROM " + s_.list().table() + "\n WHERE ";
    for (const CodeForm& form : traits_.searchForms(typed)) {
        const QString column = form.ignoreDots     ? kCodeKeyColumn
                               : form.ignoreBlanks ? kCompactCodeColumn
                                                   : QStringLiteral("K_O_D");
        fill(head + column + " = ?", {form.code}, false);
        if (!result.empty()) {
            return true;
        }
    }
    // Codes compare ignoring letter case, beyond what the forms above find through the index.
    fill(head + "K_O_D LIKE ? ESCAPE '\\'", {literalPattern(typed.trimmed())}, false);
    return !result.empty();
}

void Search::fill(const QString& sql, const QStringList& values, bool withNames) {
    result.clear();
    Statement q(s_.list().database(), sql);
    for (int i = 0; i < values.size(); ++i) {
        q.bind(i + 1, values[i]);
    }
    while (q.next()) {
        result.append({q.text(0), withNames ? q.text(1) : QString()});
    }
    result.setCurrent(result.empty() ? -1 : 0);
}

bool Search::queryCodeParts(const QString& fragment) {
    fill("SELECT K_O_D\n FROM " + s_.list().table() + "\n WHERE K_O_D LIKE ?",
         {'%' + fragment + '%'}, false);
    return !result.empty();
}

void Search::showFoundCode(const QString& code) {
    WaitCursor wait;
    WorkingList& list = s_.list();
    // The list gains the one row at its place in code order; the rows and marks it holds stay,
    // which is what rebuilding it from the database would give, without reading it again.
    if (list.find(code) < 0) {
        Statement q(list.database(), "SELECT K_O_D FROM " + list.table() + " WHERE K_O_D = ?");
        q.bind(1, code);
        if (!q.next()) {
            return;
        }
        list.insertSorted(q.text(0));
    }
    s_.refreshPanels();
    makeCurrent(code);
}

bool Search::nextCodePartMatch(const QString& fragment) {
    if (!pending.contains(fragment)) {
        return false;
    }
    for (;;) {
        if (pending.empty()) {
            return false;
        }
        const QString code = pending.takeFirst();
        if (code.contains(fragment)) {
            return makeCurrent(code);
        }
    }
}

bool Search::queryNames(const QString& words, bool fromTop) {
    const WorkingList& list = s_.list();
    const QString pattern = '%' + words + '%';
    BoundCondition below;
    if (!fromTop) {
        // The codes below the current one: it is in the list and would be found there first,
        // leaving the matches below it for F3.
        const BoundCondition branch = traits_.branch(list.currentCode(), list.currentLevel());
        below = {"K_O_D <> ? and (" + branch.sql + ")",
                 QStringList{list.currentCode()} + branch.values};
    }
    WordIndex& index = wordIndex();
    const QStringList names{QStringLiteral("INTERPRET")};
    if (index.narrows(names, words)) {
        // The same rows as the scan below, in the same order (the table's from the top, the
        // code index's below a code): the index gives the candidates, like() decides. Below a
        // code the candidates are found first and then tried against the branch, so the cost
        // follows the matches, never the branch size times the matches.
        const BoundCondition candidates = index.candidates(names, words);
        QString sql = "SELECT K_O_D, INTERPRET\n FROM " + list.table() + "\n WHERE " +
                      candidates.sql + "\n and INTERPRET LIKE ?";
        QStringList values = candidates.values;
        values << pattern;
        if (!fromTop) {
            sql = "WITH hits AS MATERIALIZED (" + sql + ")\nSELECT K_O_D, INTERPRET FROM hits" +
                  "\n WHERE " + below.sql;
            values << below.values;
        }
        try {
            fill(sql + (fromTop ? "\n ORDER BY rowid" : "\n ORDER BY K_O_D"), values, true);
            return !result.empty();
        } catch (const DbError& e) {
            // A damaged index: logged once, and the scan answers from now on.
            s_.logFailure(e.message());
            index.disable();
        }
    }
    QString sql = "SELECT K_O_D, INTERPRET\n FROM " + list.table() + "\n WHERE INTERPRET LIKE ?";
    QStringList values{pattern};
    if (!fromTop) {
        sql += "\n and " + below.sql;
        values << below.values;
    }
    fill(sql, values, true);
    return !result.empty();
}

WordIndex& Search::wordIndex() {
    if (!wordIndex_) {
        wordIndex_.emplace(s_.list().database(), s_.list().table());
    }
    return *wordIndex_;
}

bool Search::nextNameMatch(const QString& words) {
    const QLocale locale = QLocale::system();
    const QString wanted = locale.toUpper(words);
    while (!pending.empty()) {
        const QString code = pending.takeFirst();
        const int r = result.find(code);
        if (r < 0) {
            continue;
        }
        result.setCurrent(r);
        // A plain substring test: '%' and '_' are literal here.
        if (locale.toUpper(result.row(r).name).contains(wanted)) {
            return makeCurrent(code);
        }
    }
    return false;
}

void Search::continueInResult() {
    if (kind != SearchKind::Stopped) {
        result.setCurrent(result.empty() ? -1 : 0);
    }
    const WorkingList& list = s_.list();
    QSet<QString> inList;
    inList.reserve(list.count());
    for (int r = 0; r < list.count(); ++r) {
        inList.insert(list.code(r));
    }
    int r = result.current() < 0 ? result.size() : result.current();
    while (r < result.size() && inList.contains(result.row(r).code)) {
        ++r;
    }
    if (r >= result.size()) {
        s_.prompts().message(kCodeNotFound);
        return;
    }
    result.setCurrent(r);
    bringInCurrentRow();
}

void Search::bringCodesIn(const QStringList& codes, bool mark) {
    if (codes.isEmpty()) {
        return;
    }
    WaitCursor wait;
    capture();
    WorkingList& list = s_.list();
    int newlyMarked = 0;
    for (const QString& code : codes) {
        int row = list.find(code);
        if (row < 0) {
            row = list.insertSorted(code);
        }
        if (mark && !list.isMarked(row)) {
            list.setMarked(row, true);
            ++newlyMarked;
        }
    }
    s_.setMarkedCount(s_.markedCount() + newlyMarked);
    makeRowCurrent(list.find(codes.first()));
}

void Search::startPending() {
    WorkingList& list = s_.list();
    {
        RepaintSuspended still(s_.view());
        list.setCurrent(list.count() - 1);
    }
    pending.assign(list.codes());
}

void Search::bringInCurrentRow() {
    const int r = result.current();
    showFoundCode(result.row(r).code);
    result.setCurrent(r + 1);
}

void Search::findCode() {
    capture();
    QString upper;
    QString typed;
    if (!ask_("Поиск кода", "Код:", upper, typed)) {
        return;
    }
    kind = SearchKind::None;
    text = upper.trimmed();
    for (const CodeForm& form : traits_.searchForms(upper)) {
        const int row = locateCode(form);
        if (row >= 0) {
            makeRowCurrent(row);
            return;
        }
    }
    if (queryTypedCode(upper)) {
        showFoundCode(result.row(0).code);
    } else {
        s_.prompts().message(kCodeNotFound);
    }
}

void Search::findCodePart() {
    capture();
    QString upper;
    QString typed;
    if (!ask_("Поиск части кода", "Контекст:", upper, typed)) {
        return;
    }
    text = upper;
    WaitCursor wait;
    kind = SearchKind::CodePart;
    WorkingList& list = s_.list();
    const int position = list.current();
    const bool found = queryCodeParts(text);
    startPending();
    list.setCurrent(position);
    if (nextCodePartMatch(text)) {
        return;
    }
    if (found) {
        bringInCurrentRow();
        return;
    }
    s_.prompts().message(kCodeNotFound);
}

void Search::findInNames(bool fromTop) {
    capture();
    QString upper;
    QString typed;
    if (!ask_("Поиск по контексту", "Контекст:", upper, typed)) {
        return;
    }
    kind = SearchKind::Names;
    WorkingList& list = s_.list();
    if (!fromTop && list.currentLevel() >= traits_.maxLevel()) {
        s_.prompts().message(kLastLevel);
        return;
    }
    WaitCursor wait;
    const int position = list.current();
    text = typed;
    const bool found = queryNames(text, fromTop);
    startPending();
    list.setCurrent(0);
    if (nextNameMatch(text)) {
        return;
    }
    if (found) {
        bringInCurrentRow();
        return;
    }
    list.setCurrent(position);
    s_.prompts().message(kContextNotFound);
}

void Search::continueSearch() {
    if (kind == SearchKind::None) {
        return;
    }
    WaitCursor wait;
    const bool ok = kind == SearchKind::CodePart ? nextCodePartMatch(text) : nextNameMatch(text);
    if (!ok) {
        continueInResult();
    }
}

void Search::stopSearch() {
    kind = SearchKind::Stopped;
    pending.clear();
    result.setCurrent(result.size() - 1);
}
