// The streamed read: libxml2's SAX events turned into reported elements and gathered text, with
// the tree load's rules for text (blank text between elements dropped, CDATA kept, comments and
// processing instructions passed over) and its guards. What stands outside the root element is
// built by libxml2's own handlers into a document without a root: the prolog.
#include "xml/StreamReader.h"

#include "platform/RunError.h"
#include "text/Cp1252.h"
#include "xml/GuardedReader.h"
#include "xml/LibXml.h"
#include "xml/PrologImpl.h"

#include <libxml/SAX2.h>

#include <cstring>
#include <exception>

namespace xml {

// The reader's state, reached from every SAX handler through the parser's _private.
struct StreamState : ParseState {
    enum class Run { None, Text, CData };
    // The first child of an element, while it is looked for and read.
    enum class Probe { Off, Waiting, InText, InCData, InElement, Done };

    StreamHandler* handler = nullptr;
    std::exception_ptr failure;  // thrown by the handler; the parse stops and it is thrown again
    std::size_t depth = 0;

    // The text node being read: libxml2 joins what comes between two other nodes into one.
    Run run = Run::None;
    std::size_t runLength = 0;
    bool runBlank = true;

    std::size_t captureDepth = 0;  // the element whose text is gathered, 0 when none
    std::string capture;           // UTF-8
    std::size_t runStart = 0;      // where the text node being read starts in `capture`

    Probe probe = Probe::Off;
    std::size_t probeDepth = 0;       // the element whose first child is read
    std::size_t probeChildDepth = 0;  // that child, when it is an element
    std::size_t probeLimit = 0;       // characters
    std::string probeText;            // UTF-8, at most probeLimit characters
    std::size_t probeChars = 0;
    std::string probeRun;             // the start of the text node being read inside the child
    std::size_t probeRunChars = 0;

    std::string converted;  // cp1252, handed to the handler

    static StartTag tagOf(std::size_t depth, const xmlChar* localname, const xmlChar* prefix,
                          const xmlChar* uri, const xmlChar** attributes, int count) {
        StartTag tag;
        tag.depth = depth;
        tag.name = chars(localname);
        tag.hasPrefix = prefix != nullptr;
        tag.inNamespace = uri != nullptr;
        tag.m_attributes = reinterpret_cast<const void* const*>(attributes);
        tag.m_attributeCount = count;
        return tag;
    }
};

namespace {

StreamState& stateOf(void* parserContext) {
    return static_cast<StreamState&>(*static_cast<ParseState*>(static_cast<xmlParserCtxtPtr>(parserContext)->_private));
}

bool isBlankByte(xmlChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool allBlank(const xmlChar* s, int len) {
    for (int i = 0; i < len; ++i)
        if (!isBlankByte(s[i])) return false;
    return true;
}

// Appends whole characters of UTF-8 text while `count` stays within `limit`.
void appendLimited(std::string& to, std::size_t& count, const char* s, std::size_t len, std::size_t limit) {
    std::size_t i = 0;
    for (; i < len; ++i) {
        const bool starts = (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
        if (starts && count == limit) break;
        if (starts) ++count;
    }
    to.append(s, i);
}

// Calls into the handler; what it throws stops the parse and is thrown again afterwards, since
// an exception must not cross libxml2.
template <typename Call>
void toHandler(void* parserContext, Call call) {
    StreamState& state = stateOf(parserContext);
    if (state.failure) return;
    try {
        call(*state.handler);
    } catch (...) {
        state.failure = std::current_exception();
        xmlStopParser(static_cast<xmlParserCtxtPtr>(parserContext));
    }
}

const std::string& inCp1252(StreamState& state, const std::string& utf8) {
    state.converted.clear();
    text::appendCp1252FromUtf8(state.converted, utf8);
    return state.converted;
}

void finishProbe(void* ctxt) {
    StreamState& state = stateOf(ctxt);
    state.probe = StreamState::Probe::Done;
    const std::string& text = inCp1252(state, state.probeText);
    toHandler(ctxt, [&](StreamHandler& handler) { handler.firstChildText(text); });
}

void addToProbe(StreamState& state, const char* s, std::size_t len) {
    appendLimited(state.probeText, state.probeChars, s, len, state.probeLimit);
}

// The text node being read ends: a node of blanks alone is layout and goes.
void endRun(void* ctxt) {
    StreamState& state = stateOf(ctxt);
    using Probe = StreamState::Probe;
    if (state.run == StreamState::Run::Text) {
        if (state.captureDepth != 0 && state.runBlank) state.capture.resize(state.runStart);
        if (!state.runBlank && (state.probe == Probe::InText || state.probe == Probe::InElement))
            addToProbe(state, state.probeRun.data(), state.probeRun.size());
        if (state.probe == Probe::InText) {
            if (state.runBlank) state.probe = Probe::Waiting;
            else finishProbe(ctxt);
        }
    } else if (state.run == StreamState::Run::CData && state.probe == Probe::InCData) {
        finishProbe(ctxt);
    }
    state.run = StreamState::Run::None;
    state.runLength = 0;
}

// libxml2 refuses longer attribute values itself, but a text delivered in pieces escapes its
// check; the tree load applies the same limit to a text node.
bool growRun(void* ctxt, StreamState::Run kind, int len) {
    StreamState& state = stateOf(ctxt);
    if (state.run != kind) {
        endRun(ctxt);
        state.run = kind;
        state.runBlank = true;
        state.runStart = state.capture.size();
        state.probeRun.clear();
        state.probeRunChars = 0;
        if (state.probe == StreamState::Probe::Waiting && state.depth == state.probeDepth)
            state.probe = kind == StreamState::Run::Text ? StreamState::Probe::InText : StreamState::Probe::InCData;
    }
    std::string phrase = tooLongText(state.runLength + static_cast<std::size_t>(len));
    if (!phrase.empty()) {
        refuse(ctxt, std::move(phrase));
        return false;
    }
    state.runLength += static_cast<std::size_t>(len);
    return true;
}

void onCharacters(void* ctxt, const xmlChar* ch, int len) {
    if (!growRun(ctxt, StreamState::Run::Text, len)) return;
    StreamState& state = stateOf(ctxt);
    const bool intoProbe = state.probe == StreamState::Probe::InText || state.probe == StreamState::Probe::InElement;
    if (state.captureDepth == 0 && !intoProbe) return;
    if (state.runBlank) state.runBlank = allBlank(ch, len);
    if (state.captureDepth != 0) state.capture.append(chars(ch), static_cast<std::size_t>(len));
    if (intoProbe)
        appendLimited(state.probeRun, state.probeRunChars, chars(ch), static_cast<std::size_t>(len), state.probeLimit);
}

void onCData(void* ctxt, const xmlChar* ch, int len) {
    if (!growRun(ctxt, StreamState::Run::CData, len)) return;
    StreamState& state = stateOf(ctxt);
    if (state.captureDepth != 0) state.capture.append(chars(ch), static_cast<std::size_t>(len));
    if (state.probe == StreamState::Probe::InCData || state.probe == StreamState::Probe::InElement)
        addToProbe(state, chars(ch), static_cast<std::size_t>(len));
}

void onStartElement(void* ctxt, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, int,
                    const xmlChar**, int attributeCount, int defaulted, const xmlChar** attributes) {
    endRun(ctxt);
    StreamState& state = stateOf(ctxt);
    ++state.depth;
    if (state.probe == StreamState::Probe::Waiting && state.depth == state.probeDepth + 1) {
        state.probe = StreamState::Probe::InElement;
        state.probeChildDepth = state.depth;
    }
    if (state.captureDepth != 0) return;
    // Attributes that only the document type gives are left out, as the tree load leaves them.
    const StartTag tag = StreamState::tagOf(state.depth, localname, prefix, uri, attributes, attributeCount - defaulted);
    Wanted wanted;
    toHandler(ctxt, [&](StreamHandler& handler) { wanted = handler.startElement(tag); });
    if (wanted.text) {
        state.captureDepth = state.depth;
        state.capture.clear();
    }
    if (wanted.firstChildCharacters > 0 && state.probe == StreamState::Probe::Off) {
        state.probe = StreamState::Probe::Waiting;
        state.probeDepth = state.depth;
        state.probeLimit = wanted.firstChildCharacters;
        state.probeText.clear();
        state.probeChars = 0;
    }
}

void onEndElement(void* ctxt, const xmlChar*, const xmlChar*, const xmlChar*) {
    endRun(ctxt);
    StreamState& state = stateOf(ctxt);
    if (state.probe == StreamState::Probe::InElement && state.depth == state.probeChildDepth) finishProbe(ctxt);
    const std::size_t depth = state.depth--;
    if (state.probe != StreamState::Probe::Off && depth == state.probeDepth) state.probe = StreamState::Probe::Off;
    if (state.captureDepth != 0) {
        if (depth != state.captureDepth) return;
        state.captureDepth = 0;
        const std::string& text = inCp1252(state, state.capture);
        toHandler(ctxt, [&](StreamHandler& handler) { handler.text(text); });
    }
    toHandler(ctxt, [&](StreamHandler& handler) { handler.endElement(depth); });
}

// A comment, a processing instruction or an entity reference inside the root: it ends the text
// node being read, and is the first child when nothing came before it.
void otherNode(void* ctxt, const xmlChar* content) {
    endRun(ctxt);
    StreamState& state = stateOf(ctxt);
    if (state.probe != StreamState::Probe::Waiting || state.depth != state.probeDepth) return;
    if (content != nullptr) addToProbe(state, chars(content), std::strlen(chars(content)));
    finishProbe(ctxt);
}

// Outside the root, libxml2 builds the prolog's nodes itself (inside the document type too).
void onComment(void* ctxt, const xmlChar* value) {
    if (stateOf(ctxt).depth == 0) return xmlSAX2Comment(ctxt, value);
    otherNode(ctxt, value);
}

void onProcessingInstruction(void* ctxt, const xmlChar* target, const xmlChar* data) {
    if (stateOf(ctxt).depth == 0) return xmlSAX2ProcessingInstruction(ctxt, target, data);
    otherNode(ctxt, data);
}

void onReference(void* ctxt, const xmlChar*) { otherNode(ctxt, nullptr); }

// An attribute value as libxml2 hands it to SAX: it stands for '&' by "&#38;" (the tree load
// turns that back), and is otherwise the value.
std::string attributeValue(const char* begin, const char* end) {
    constexpr std::string_view kAmpersand = "&#38;";
    const std::string_view raw(begin, static_cast<std::size_t>(end - begin));
    std::string value;
    value.reserve(raw.size());
    for (std::size_t at = 0; at < raw.size();) {
        if (raw.compare(at, kAmpersand.size(), kAmpersand) == 0) {
            value += '&';
            at += kAmpersand.size();
        } else {
            value += raw[at++];
        }
    }
    return value;
}

// What our SAX handlers throw (memory that runs out while text is gathered, say) must not cross
// libxml2: it stops the parse and is thrown again once libxml2 has returned.
template <auto handler, typename... Args>
void guarded(void* ctxt, Args... args) {
    try {
        handler(ctxt, args...);
    } catch (...) {
        StreamState& state = stateOf(ctxt);
        if (!state.failure) state.failure = std::current_exception();
        xmlStopParser(static_cast<xmlParserCtxtPtr>(ctxt));
    }
}

}  // namespace

std::optional<std::string> StartTag::attribute(std::string_view attributeName) const {
    const auto* table = reinterpret_cast<const xmlChar* const*>(m_attributes);
    for (int i = 0; i < m_attributeCount; ++i) {
        const xmlChar* const* a = table + 5 * i;  // localname, prefix, URI, value, end
        if (a[2] == nullptr && attributeName == chars(a[0])) return attributeValue(chars(a[3]), chars(a[4]));
    }
    return std::nullopt;
}

Prolog readStream(const std::filesystem::path& file, StreamHandler& handler) {
    StreamState state;
    state.handler = &handler;
    ParserPtr ctxt = guardedParser(state);
    xmlSAXHandler& sax = *ctxt->sax;
    sax.startElementNs = guarded<onStartElement, const xmlChar*, const xmlChar*, const xmlChar*, int,
                                 const xmlChar**, int, int, const xmlChar**>;
    sax.endElementNs = guarded<onEndElement, const xmlChar*, const xmlChar*, const xmlChar*>;
    sax.characters = guarded<onCharacters, const xmlChar*, int>;
    // Blanks are judged by the rule of the tree load, so they come through the same door.
    sax.ignorableWhitespace = guarded<onCharacters, const xmlChar*, int>;
    sax.cdataBlock = guarded<onCData, const xmlChar*, int>;
    sax.comment = guarded<onComment, const xmlChar*>;
    sax.processingInstruction = guarded<onProcessingInstruction, const xmlChar*, const xmlChar*>;
    sax.reference = guarded<onReference, const xmlChar*>;
    DocPtr prolog;
    try {
        prolog = parseGuarded(file, ctxt.get(), state, 0);
    } catch (...) {
        if (state.failure) std::rethrow_exception(state.failure);
        throw;
    }
    if (state.failure) std::rethrow_exception(state.failure);
    auto impl = std::make_unique<Prolog::Impl>();
    impl->doc = std::move(prolog);
    return Prolog(std::move(impl));
}

Prolog::Prolog() : m_impl(std::make_unique<Impl>()) {}
Prolog::Prolog(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Prolog::Prolog(Prolog&&) noexcept = default;
Prolog& Prolog::operator=(Prolog&&) noexcept = default;
Prolog::~Prolog() = default;

}  // namespace xml
