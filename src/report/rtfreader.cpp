#include "rtfreader.h"

#include "rtfbuilder.h"

#include <QPageLayout>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Bounds that keep hostile input from costing unbounded stack, memory or time.
constexpr int kMaxDepth = 200;
constexpr int kMaxTableEntries = 10'000;  // fonts, colours
constexpr int kMaxSkipCount = 16;         // \ucN
constexpr int kMaxWordLength = 32;

enum class Dest { Text, FontTable, ColorTable, Skip };

struct GroupState {
    RtfCharProps chars;
    Dest dest = Dest::Text;
    int skipCount = 1;  // \ucN
    bool inTable = false;
};

// The codec names for the code pages RTF files use; null for anything else.
const char* codecName(int codepage) {
    static const std::map<int, const char*> names = {
        {437, "IBM437"},        {850, "IBM850"},        {866, "IBM866"},
        {874, "windows-874"},   {932, "Shift_JIS"},     {936, "GBK"},
        {949, "windows-949"},   {950, "Big5"},          {1250, "windows-1250"},
        {1251, "windows-1251"}, {1252, "windows-1252"}, {1253, "windows-1253"},
        {1254, "windows-1254"}, {1255, "windows-1255"}, {1256, "windows-1256"},
        {1257, "windows-1257"}, {1258, "windows-1258"}, {10000, "macintosh"},
        {20866, "KOI8-R"},      {65001, "UTF-8"}};
    const auto it = names.find(codepage);
    return it == names.end() ? nullptr : it->second;
}

int charsetCodepage(int charset) {
    static const std::map<int, int> pages = {{77, 10000}, {128, 932},  {129, 949},  {134, 936},
                                             {136, 950},  {161, 1253}, {162, 1254}, {163, 1258},
                                             {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251},
                                             {222, 874},  {238, 1250}, {255, 437}};
    const auto it = pages.find(charset);
    return it == pages.end() ? 0 : it->second;
}

class Reader {
  public:
    Reader(const QByteArray& data, QTextDocument& doc)
        : p_(data.constData()),
          end_(data.constData() + data.size()),
          total_(end_ - p_),
          builder_(doc) {}

    // Reads up to bytes more of the input; false once it is all read.
    bool read(qsizetype bytes);
    // Puts what was read into the document.
    void finish();
    // Puts the text read so far outside tables into the document; the reading goes on.
    void flushText() {
        flushBytes();
        builder_.flushText();
    }
    qsizetype pendingText() const { return builder_.pendingText() + bytes_.size(); }
    int percent() const { return total_ == 0 ? 100 : int((total_ - (end_ - p_)) * 100 / total_); }
    // Whether the document's outermost group was closed (else the file is cut short).
    bool closed() const { return closed_; }
    // The paper the document names, if it names one.
    QPageLayout page() const;

  private:
    GroupState& state() { return stack_.back(); }
    void openGroup();
    void closeGroup();
    void controlToken();
    void controlWord(std::string_view word, bool hasParam, int param);
    void textByte(char byte);
    void flushBytes();
    void appendText(const QString& text);
    void appendChar(char16_t ch);
    void commitFont();
    void commitColor();
    QStringDecoder& decoder();

    const char* p_;
    const char* end_;
    qsizetype total_;
    RtfBuilder builder_;
    std::vector<GroupState> stack_{GroupState{}};
    int overflow_ = 0;  // groups opened beyond kMaxDepth
    int skipChars_ = 0;
    QByteArray bytes_;  // text bytes not yet decoded

    int docCodepage_ = 1252;
    int defaultFont_ = 0;
    int fontIndex_ = 0;
    QString fontName_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorSet_ = false;
    std::map<const char*, QStringDecoder> decoders_;

    bool closed_ = false;
    // The document's paper as it lies, and its margins, in twips; 0 when not given.
    int paperWidth_ = 0, paperHeight_ = 0;
    int marginLeft_ = 0, marginRight_ = 0, marginTop_ = 0, marginBottom_ = 0;
    bool landscape_ = false;
};

QPageLayout Reader::page() const {
    constexpr int kTwipsPerPoint = 20;
    constexpr int kMostTwips = 20 * 72 * 200;  // 200 inches: no paper is larger
    if (paperWidth_ <= 0 || paperHeight_ <= 0 || paperWidth_ > kMostTwips ||
        paperHeight_ > kMostTwips) {
        return {};
    }
    const bool turned = landscape_ || paperWidth_ > paperHeight_;
    const QPageSize size(
        QSizeF(std::min(paperWidth_, paperHeight_), std::max(paperWidth_, paperHeight_)) /
            kTwipsPerPoint,
        QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    auto margin = [&](int twips, int paper) {
        return std::clamp(twips, 0, paper / 3) / double(kTwipsPerPoint);
    };
    return QPageLayout(
        size, turned ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(margin(marginLeft_, paperWidth_), margin(marginTop_, paperHeight_),
                  margin(marginRight_, paperWidth_), margin(marginBottom_, paperHeight_)),
        QPageLayout::Point);
}

bool Reader::read(qsizetype bytes) {
    const char* stop = end_ - p_ > bytes ? p_ + bytes : end_;
    while (p_ < stop) {
        const char c = *p_++;
        switch (c) {
            case '{':
                flushBytes();
                openGroup();
                break;
            case '}':
                flushBytes();
                closeGroup();
                break;
            case '\\':
                controlToken();
                break;
            case '\r':
            case '\n':
                break;
            default:
                textByte(c);
        }
    }
    return p_ < end_;
}

void Reader::finish() {
    flushBytes();
    builder_.finish();
}

void Reader::openGroup() {
    skipChars_ = 0;
    if (overflow_ > 0 || stack_.size() >= kMaxDepth) {
        ++overflow_;
        return;
    }
    stack_.push_back(stack_.back());
}

void Reader::closeGroup() {
    skipChars_ = 0;
    if (overflow_ > 0) {
        --overflow_;
        return;
    }
    if (stack_.size() <= 2) {
        closed_ = true;
        p_ = end_;  // the document's own group is over; what follows is not part of it
        return;
    }
    if (state().dest == Dest::FontTable) {
        commitFont();
    }
    stack_.pop_back();
}

void Reader::controlToken() {
    if (p_ >= end_) {
        return;
    }
    const char c = *p_;
    if (!std::isalpha(static_cast<unsigned char>(c))) {
        ++p_;
        if (c == '\'') {
            int value = 0, digits = 0;
            while (digits < 2 && p_ < end_ && std::isxdigit(static_cast<unsigned char>(*p_))) {
                const char h = *p_++;
                value = value * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                ++digits;
            }
            textByte(static_cast<char>(value));
            return;
        }
        if (c == '\\' || c == '{' || c == '}') {
            textByte(c);
            return;
        }
        flushBytes();
        if (skipChars_ > 0) {
            --skipChars_;
        } else if (c == '*') {
            state().dest = Dest::Skip;  // an optional destination: none is of use here
        } else if (c == '~') {
            appendChar(0x00A0);
        } else if (c == '_') {
            appendChar(0x2011);
        } else if (c == '\n' || c == '\r') {
            appendChar('\n');
        }
        return;
    }
    const char* start = p_;
    while (p_ < end_ && std::isalpha(static_cast<unsigned char>(*p_))) {
        ++p_;
    }
    const std::string_view word(start, std::min<size_t>(p_ - start, kMaxWordLength));
    bool hasParam = false;
    bool negative = false;
    long long param = 0;
    if (p_ < end_ && *p_ == '-') {
        negative = true;
        ++p_;
    }
    while (p_ < end_ && std::isdigit(static_cast<unsigned char>(*p_))) {
        hasParam = true;
        param = std::min(param * 10 + (*p_++ - '0'), 10'000'000'000LL);
    }
    if (p_ < end_ && *p_ == ' ') {
        ++p_;
    }
    param = std::clamp(negative ? -param : param, -2'000'000'000LL, 2'000'000'000LL);
    flushBytes();
    if (word == "bin") {
        // Binary data is never text; its length is bounded by what is left of the input.
        p_ += std::clamp<long long>(param, 0, end_ - p_);
        if (skipChars_ > 0) {
            --skipChars_;
        }
        return;
    }
    if (skipChars_ > 0) {
        --skipChars_;
        return;
    }
    if (overflow_ == 0) {
        controlWord(word, hasParam, static_cast<int>(param));
    }
}

// clang-format off
enum class Kw {
    Skip, FontTable, ColorTable, Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Bold, Italic, Underline,
    UlNone, Strike, Hidden, FontSize, Font, Color, Plain, Par, Line, Tab, Pard, InTable, Cell,
    Row, Trowd, CellX, Unicode, SkipCount, FCharset, Cpg, Red, Green, Blue, EmDash, EnDash,
    Bullet, LQuote, RQuote, LdblQuote, RdblQuote, EmSpace, EnSpace, PaperW, PaperH, MargL,
    MargR, MargT, MargB, Landscape
};
// clang-format on

void Reader::controlWord(std::string_view word, bool hasParam, int param) {
    static const std::unordered_map<std::string_view, Kw> words = {{"fonttbl", Kw::FontTable},
                                                                   {"colortbl", Kw::ColorTable},
                                                                   {"stylesheet", Kw::Skip},
                                                                   {"info", Kw::Skip},
                                                                   {"pict", Kw::Skip},
                                                                   {"object", Kw::Skip},
                                                                   {"header", Kw::Skip},
                                                                   {"headerl", Kw::Skip},
                                                                   {"headerr", Kw::Skip},
                                                                   {"headerf", Kw::Skip},
                                                                   {"footer", Kw::Skip},
                                                                   {"footerl", Kw::Skip},
                                                                   {"footerr", Kw::Skip},
                                                                   {"footerf", Kw::Skip},
                                                                   {"footnote", Kw::Skip},
                                                                   {"annotation", Kw::Skip},
                                                                   {"fldinst", Kw::Skip},
                                                                   {"listtable", Kw::Skip},
                                                                   {"listoverridetable", Kw::Skip},
                                                                   {"revtbl", Kw::Skip},
                                                                   {"rsidtbl", Kw::Skip},
                                                                   {"filetbl", Kw::Skip},
                                                                   {"pn", Kw::Skip},
                                                                   {"xe", Kw::Skip},
                                                                   {"tc", Kw::Skip},
                                                                   {"txe", Kw::Skip},
                                                                   {"nonshppict", Kw::Skip},
                                                                   {"shp", Kw::Skip},
                                                                   {"shppict", Kw::Skip},
                                                                   {"themedata", Kw::Skip},
                                                                   {"latentstyles", Kw::Skip},
                                                                   {"datastore", Kw::Skip},
                                                                   {"generator", Kw::Skip},
                                                                   {"template", Kw::Skip},
                                                                   {"objdata", Kw::Skip},
                                                                   {"ftnsep", Kw::Skip},
                                                                   {"ftnsepc", Kw::Skip},
                                                                   {"aftnsep", Kw::Skip},
                                                                   {"aftnsepc", Kw::Skip},
                                                                   {"ansi", Kw::Ansi},
                                                                   {"mac", Kw::Mac},
                                                                   {"pc", Kw::Pc},
                                                                   {"pca", Kw::Pca},
                                                                   {"ansicpg", Kw::AnsiCpg},
                                                                   {"deff", Kw::Deff},
                                                                   {"b", Kw::Bold},
                                                                   {"i", Kw::Italic},
                                                                   {"ul", Kw::Underline},
                                                                   {"uld", Kw::Underline},
                                                                   {"uldb", Kw::Underline},
                                                                   {"ulw", Kw::Underline},
                                                                   {"ulth", Kw::Underline},
                                                                   {"ulwave", Kw::Underline},
                                                                   {"ulnone", Kw::UlNone},
                                                                   {"strike", Kw::Strike},
                                                                   {"striked", Kw::Strike},
                                                                   {"v", Kw::Hidden},
                                                                   {"fs", Kw::FontSize},
                                                                   {"f", Kw::Font},
                                                                   {"cf", Kw::Color},
                                                                   {"plain", Kw::Plain},
                                                                   {"par", Kw::Par},
                                                                   {"sect", Kw::Par},
                                                                   {"page", Kw::Par},
                                                                   {"line", Kw::Line},
                                                                   {"tab", Kw::Tab},
                                                                   {"nestcell", Kw::Tab},
                                                                   {"pard", Kw::Pard},
                                                                   {"intbl", Kw::InTable},
                                                                   {"cell", Kw::Cell},
                                                                   {"row", Kw::Row},
                                                                   {"trowd", Kw::Trowd},
                                                                   {"cellx", Kw::CellX},
                                                                   {"u", Kw::Unicode},
                                                                   {"uc", Kw::SkipCount},
                                                                   {"fcharset", Kw::FCharset},
                                                                   {"cpg", Kw::Cpg},
                                                                   {"red", Kw::Red},
                                                                   {"green", Kw::Green},
                                                                   {"blue", Kw::Blue},
                                                                   {"emdash", Kw::EmDash},
                                                                   {"endash", Kw::EnDash},
                                                                   {"bullet", Kw::Bullet},
                                                                   {"lquote", Kw::LQuote},
                                                                   {"rquote", Kw::RQuote},
                                                                   {"ldblquote", Kw::LdblQuote},
                                                                   {"rdblquote", Kw::RdblQuote},
                                                                   {"emspace", Kw::EmSpace},
                                                                   {"enspace", Kw::EnSpace},
                                                                   {"paperw", Kw::PaperW},
                                                                   {"paperh", Kw::PaperH},
                                                                   {"margl", Kw::MargL},
                                                                   {"margr", Kw::MargR},
                                                                   {"margt", Kw::MargT},
                                                                   {"margb", Kw::MargB},
                                                                   {"landscape", Kw::Landscape}};
    const auto it = words.find(word);
    if (it == words.end()) {
        return;
    }
    GroupState& s = state();
    RtfCharProps& c = s.chars;
    const bool on = !hasParam || param != 0;
    switch (it->second) {
        case Kw::Skip:
            s.dest = Dest::Skip;
            break;
        case Kw::FontTable:
            s.dest = s.dest == Dest::Text ? Dest::FontTable : Dest::Skip;
            break;
        case Kw::ColorTable:
            s.dest = s.dest == Dest::Text ? Dest::ColorTable : Dest::Skip;
            break;
        case Kw::Ansi:
            docCodepage_ = 1252;
            break;
        case Kw::Mac:
            docCodepage_ = 10000;
            break;
        case Kw::Pc:
            docCodepage_ = 437;
            break;
        case Kw::Pca:
            docCodepage_ = 850;
            break;
        case Kw::AnsiCpg:
            docCodepage_ = codecName(param) ? param : 1252;
            break;
        case Kw::Deff:
            defaultFont_ = c.font = param;
            break;
        case Kw::Bold:
            c.bold = on;
            break;
        case Kw::Italic:
            c.italic = on;
            break;
        case Kw::Underline:
            c.underline = on;
            break;
        case Kw::UlNone:
            c.underline = false;
            break;
        case Kw::Strike:
            c.strike = on;
            break;
        case Kw::Hidden:
            c.hidden = on;
            break;
        case Kw::FontSize:
            c.halfPoints = hasParam ? std::clamp(param, 2, 3276) : 24;
            break;
        case Kw::Font:
            if (s.dest == Dest::FontTable) {
                commitFont();
                fontIndex_ = param;
            } else {
                c.font = param;
            }
            break;
        case Kw::Color:
            c.color = param;
            break;
        case Kw::Plain:
            c = RtfCharProps{};
            c.font = defaultFont_;
            break;
        case Kw::Par:
            appendChar('\n');
            break;
        case Kw::Line:
            appendChar(0x2028);
            break;
        case Kw::Tab:
            appendChar('\t');
            break;
        case Kw::Pard:
            s.inTable = false;
            break;
        case Kw::InTable:
            s.inTable = true;
            break;
        case Kw::Cell:
            if (s.dest == Dest::Text)
                builder_.endCell();
            break;
        case Kw::Row:
            if (s.dest == Dest::Text)
                builder_.endRow();
            break;
        case Kw::Trowd:
            builder_.startRowDefinition();
            break;
        case Kw::CellX:
            builder_.cellRightEdge(param);
            break;
        case Kw::Unicode:
            appendChar(param < -32768 || param > 65535 ? 0xFFFD : static_cast<char16_t>(param));
            skipChars_ = s.skipCount;
            break;
        case Kw::SkipCount:
            s.skipCount = std::clamp(param, 0, kMaxSkipCount);
            break;
        case Kw::FCharset:
            if (s.dest == Dest::FontTable && builder_.fonts.size() < kMaxTableEntries) {
                builder_.fonts[fontIndex_].codepage = charsetCodepage(param);
            }
            break;
        case Kw::Cpg:
            if (s.dest == Dest::FontTable && codecName(param) &&
                builder_.fonts.size() < kMaxTableEntries) {
                builder_.fonts[fontIndex_].codepage = param;
            }
            break;
        case Kw::Red:
            red_ = std::clamp(param, 0, 255);
            colorSet_ = true;
            break;
        case Kw::Green:
            green_ = std::clamp(param, 0, 255);
            colorSet_ = true;
            break;
        case Kw::Blue:
            blue_ = std::clamp(param, 0, 255);
            colorSet_ = true;
            break;
        case Kw::PaperW:
            paperWidth_ = param;
            break;
        case Kw::PaperH:
            paperHeight_ = param;
            break;
        case Kw::MargL:
            marginLeft_ = param;
            break;
        case Kw::MargR:
            marginRight_ = param;
            break;
        case Kw::MargT:
            marginTop_ = param;
            break;
        case Kw::MargB:
            marginBottom_ = param;
            break;
        case Kw::Landscape:
            landscape_ = true;
            break;
        case Kw::EmDash:
            appendChar(0x2014);
            break;
        case Kw::EnDash:
            appendChar(0x2013);
            break;
        case Kw::Bullet:
            appendChar(0x2022);
            break;
        case Kw::LQuote:
            appendChar(0x2018);
            break;
        case Kw::RQuote:
            appendChar(0x2019);
            break;
        case Kw::LdblQuote:
            appendChar(0x201C);
            break;
        case Kw::RdblQuote:
            appendChar(0x201D);
            break;
        case Kw::EmSpace:
            appendChar(0x2003);
            break;
        case Kw::EnSpace:
            appendChar(0x2002);
            break;
    }
}

void Reader::textByte(char byte) {
    if (skipChars_ > 0) {
        --skipChars_;
    } else if (overflow_ == 0 && state().dest != Dest::Skip) {
        bytes_ += byte;
    }
}

QStringDecoder& Reader::decoder() {
    const auto font = builder_.fonts.constFind(state().chars.font);
    const int page =
        font != builder_.fonts.cend() && font->codepage != 0 && state().dest == Dest::Text
            ? font->codepage
            : docCodepage_;
    const char* name = codecName(page);
    auto it = decoders_.find(name);
    if (it == decoders_.end()) {
        QStringDecoder decoder(name, QStringConverter::Flag::Stateless);
        if (!decoder.isValid()) {
            decoder = QStringDecoder(QStringConverter::Latin1);
        }
        it = decoders_.emplace(name, std::move(decoder)).first;
    }
    return it->second;
}

void Reader::flushBytes() {
    if (!bytes_.isEmpty()) {
        appendText(decoder().decode(bytes_));
        bytes_.clear();
    }
}

void Reader::appendChar(char16_t ch) {
    appendText(QString(QChar(ch)));
}

void Reader::appendText(const QString& text) {
    GroupState& s = state();
    if (overflow_ > 0) {
        return;
    }
    if (s.dest == Dest::FontTable) {
        for (QChar ch : text) {
            if (ch == ';') {
                commitFont();
            } else {
                fontName_ += ch;
            }
        }
    } else if (s.dest == Dest::ColorTable) {
        for (qsizetype i = text.count(';'); i > 0; --i) {
            commitColor();
        }
    } else if (s.dest == Dest::Text && !s.chars.hidden) {
        builder_.text(text, s.chars, s.inTable);
    }
}

void Reader::commitFont() {
    const QString name = fontName_.trimmed();
    fontName_.clear();
    if (!name.isEmpty() &&
        (builder_.fonts.contains(fontIndex_) || builder_.fonts.size() < kMaxTableEntries)) {
        builder_.fonts[fontIndex_].name = name;
    }
}

void Reader::commitColor() {
    if (builder_.colors.size() < kMaxTableEntries) {
        builder_.colors << (colorSet_ ? QColor(red_, green_, blue_) : QColor());
    }
    red_ = green_ = blue_ = 0;
    colorSet_ = false;
}

bool isRtf(const QByteArray& data) {
    qsizetype i = 0;
    while (i < data.size() && std::isspace(static_cast<unsigned char>(data[i]))) {
        ++i;
    }
    return data.mid(i, 5) == "{\\rtf";
}

}  // namespace

struct RtfReading::Impl {
    Impl(const QByteArray& bytes, QTextDocument& target)
        : data(bytes), doc(target), reader(data, doc), edit(&doc) {}
    QByteArray data;
    QTextDocument& doc;
    Reader reader;
    // One edit block: the document is laid out once at its end, not after every insertion
    // (a paragraph of many format changes would cost the square of their number).
    QTextCursor edit;
    bool undo = false;
};

RtfReading::RtfReading(const QByteArray& data, QTextDocument& doc) {
    doc.clear();
    if (!isRtf(data)) {
        return;
    }
    // Undo records of every insertion would only cost time and memory in a read-only view.
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    d_ = std::make_unique<Impl>(data, doc);
    d_->undo = undo;
    d_->edit.beginEditBlock();
}

RtfReading::~RtfReading() {
    if (d_ && !finished_) {
        d_->edit.endEditBlock();
        d_->doc.setUndoRedoEnabled(d_->undo);
    }
}

bool RtfReading::step(qsizetype bytes) {
    return d_ && !finished_ && d_->reader.read(bytes);
}

void RtfReading::show(bool withText) {
    if (d_ && !finished_) {
        if (withText) {
            d_->reader.flushText();
        }
        d_->edit.endEditBlock();
        d_->edit.beginEditBlock();
    }
}

qsizetype RtfReading::pendingText() const {
    return d_ && !finished_ ? d_->reader.pendingText() : 0;
}

QPageLayout RtfReading::page() const {
    return d_ ? d_->reader.page() : QPageLayout();
}

int RtfReading::percent() const {
    return d_ ? d_->reader.percent() : 100;
}

bool RtfReading::finish(QString* error) {
    if (!d_) {
        if (error) {
            *error = QStringLiteral("Файл не является документом RTF или поврежден");
        }
        return false;
    }
    if (!finished_) {
        finished_ = true;
        d_->reader.finish();
        d_->edit.endEditBlock();
        d_->doc.setUndoRedoEnabled(d_->undo);
    }
    if (!d_->reader.closed() && d_->doc.isEmpty()) {
        if (error) {
            *error = QStringLiteral("Документ RTF поврежден: в нем нет читаемого текста");
        }
        return false;
    }
    return true;
}

bool ReadRtf(const QByteArray& data, QTextDocument& doc, QString* error, QPageLayout* page) {
    RtfReading reading(data, doc);
    while (reading.step(std::numeric_limits<qsizetype>::max())) {
    }
    if (page) {
        *page = reading.page();
    }
    return reading.finish(error);
}
