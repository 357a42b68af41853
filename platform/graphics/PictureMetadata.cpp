/*
 * Embeds generation settings into encoded JPEG and PNG bytes, and reads them back. Settings come
 * in two forms: an XMP packet with fields as attributes in one namespace, and a one-line
 * "parameters" settings text. Writing splices new segments or chunks into the existing byte stream
 * without re-encoding: a JPEG gets an APP1 and a COM segment after its leading APP0 segments, and
 * a PNG gets iTXt chunks after IHDR. Reading walks the same structures, takes the first XMP packet
 * and the first parameters text that parse, and returns empty metadata rather than an error when
 * anything is damaged or oversized.
 */
#include "platform/graphics/PictureMetadata.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/graphics/Picture.h"

#include <array>
#include <cstring>

namespace qm {

namespace {

// The XMP namespace string plus its terminating NUL, 29 bytes, which opens an XMP APP1 segment;
// the explicit length keeps the NUL that a plain literal would drop.
constexpr std::string_view kXmpSignature{"http://ns.adobe.com/xap/1.0/\0", 29};
// PNG iTXt keyword under which XMP is stored; readPng looks for XMP only under this keyword and
// only in iTXt chunks.
constexpr std::string_view kPngXmpKeyword = "XML:com.adobe.xmp";
constexpr std::string_view kParametersKeyword = "parameters";
constexpr std::size_t kMaxSegmentPayload = 65533; // a JPEG segment's length field counts itself

// Only the ASCII part of XML's name rules; a name with any non-ASCII byte is rejected rather than
// half-checked.
bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Decides which field names may become attributes: xmpPacket drops any other, and parseXmpPacket
// ignores them, so both directions agree on what a field name can be.
bool isXmlName(std::string_view s)
{
    if (s.empty() || !isNameStart(s[0]))
        return false;
    for (char c : s)
        if (!isNameChar(c))
            return false;
    return true;
}

// Escapes for a double-quoted attribute, so the apostrophe is left as is; a tab becomes "&#9;".
std::string escapeAttribute(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            if (c < 0x20)
                out += "&#" + std::to_string(int(c)) + ";"; // keeps newlines through attribute normalisation
            else
                out += char(c);
        }
    }
    return out;
}

// Encodes a code point that unescapeAttribute has already limited to 1..0x10FFFF without
// surrogates; for example 0xE9 gives 0xC3 (0xC0 | 3) then 0xA9 (0x80 | 0x29).
void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes the five predefined XML entities and decimal or hex character references. Any other '&'
// sequence, an unterminated one, or an invalid code point makes the whole value unreadable
// (nullopt), and parseXmpPacket then rejects the packet.
std::optional<std::string> unescapeAttribute(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        std::size_t end = s.find(';', i);
        // An entity is at most 11 characters plus its ';', enough for "&#x10FFFF;" with room for
        // leading zeros, so a stray '&' cannot make the search consume a long stretch of text.
        if (end == std::string_view::npos || end - i > 12)
            return std::nullopt;
        std::string_view entity = s.substr(i + 1, end - i - 1);
        if (entity == "amp") out += '&';
        else if (entity == "lt") out += '<';
        else if (entity == "gt") out += '>';
        else if (entity == "quot") out += '"';
        else if (entity == "apos") out += '\'';
        else if (entity.size() >= 2 && entity[0] == '#') {
            bool hex = entity[1] == 'x' || entity[1] == 'X';
            std::string_view digits = entity.substr(hex ? 2 : 1);
            if (digits.empty())
                return std::nullopt;
            std::uint32_t cp = 0;
            for (char c : digits) {
                int d = c >= '0' && c <= '9' ? c - '0'
                      : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                if (d < 0)
                    return std::nullopt;
                cp = cp * (hex ? 16 : 10) + std::uint32_t(d);
                // Checked after every digit, so a long digit string stops before the 32-bit value
                // can wrap around into a small, valid-looking code point.
                if (cp > 0x10FFFF)
                    return std::nullopt;
            }
            // NUL and UTF-16 surrogate halves are not characters XML allows; "&#0;" and "&#xD800;"
            // both fail here.
            if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
                return std::nullopt;
            appendUtf8(out, cp);
        } else {
            return std::nullopt;
        }
        i = end;
    }
    return out;
}

// ---- parameters text ----------------------------------------------------------------

std::string quoteIfNeeded(std::string_view v)
{
    // Quoting is needed for ',' (the pair separator), ':' (the key separator) and '"'. Example:
    // the value a, "b" becomes "a, \"b\"" with backslashes before the inner quotes, which
    // parseSettingsLine's quoted branch undoes.
    if (v.find_first_of(",:\"") == std::string_view::npos)
        return std::string(v);
    std::string out = "\"";
    for (char c : v) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// "Key: value, Key: "quoted, value"" -> pairs; none when the line is not of that form.
std::optional<std::vector<std::pair<std::string, std::string>>> parseSettingsLine(std::string_view line)
{
    // Example: Steps: 20, Sampler: "a, b" gives the pairs (Steps, 20) and (Sampler, a, b). A line
    // with no pairs, or any piece that is not key-colon-value, rejects the whole line.
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t i = 0;
    auto skipSpaces = [&] { while (i < line.size() && line[i] == ' ') ++i; };
    while (true) {
        skipSpaces();
        if (i >= line.size())
            break;
        std::size_t colon = line.find(':', i);
        // Rejects a missing colon and an empty key (the line at i starts with ':').
        if (colon == std::string_view::npos || colon == i)
            return std::nullopt;
        std::string key(line.substr(i, colon - i));
        // Keys may hold spaces, '/' and parentheses besides name characters, which lets a plain
        // prompt sentence with a colon further on fail here instead of passing as settings.
        for (char c : key)
            if (!(isNameChar(c) || c == ' ' || c == '/' || c == '(' || c == ')'))
                return std::nullopt;
        i = colon + 1;
        skipSpaces();
        std::string value;
        // In a quoted value a backslash takes the next character literally, and the value ends at
        // the first unescaped quote.
        if (i < line.size() && line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '\\' && i < line.size()) {
                    value += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            // An unterminated quote rejects the whole line rather than taking the rest as the
            // value.
            if (!closed)
                return std::nullopt;
            skipSpaces();
            // After a closing quote only spaces may come before the next comma or the end of the
            // line.
            if (i < line.size() && line[i] != ',')
                return std::nullopt;
        } else {
            // An unquoted value runs to the next comma and keeps inner spaces; only trailing
            // spaces are trimmed, leading ones were skipped before.
            std::size_t comma = line.find(',', i);
            std::size_t stop = comma == std::string_view::npos ? line.size() : comma;
            value = std::string(line.substr(i, stop - i));
            while (!value.empty() && value.back() == ' ')
                value.pop_back();
            i = stop;
        }
        pairs.emplace_back(std::move(key), std::move(value));
        if (i < line.size() && line[i] == ',')
            ++i;
    }
    // A blank or all-space line yields no pairs and so does not count as a settings line.
    if (pairs.empty())
        return std::nullopt;
    return pairs;
}

// ---- JPEG ---------------------------------------------------------------------------

void appendSegment(std::vector<std::uint8_t>& out, std::uint8_t marker, std::string_view head, std::string_view body)
{
    // The JPEG length field counts its own two bytes but not the marker. For example the 29-byte
    // XMP header plus a 1000-byte packet gives 1031, written as 0x04 0x07.
    std::size_t len = head.size() + body.size() + 2;
    out.push_back(0xFF);
    out.push_back(marker);
    out.push_back(std::uint8_t(len >> 8));
    out.push_back(std::uint8_t(len & 0xFF));
    out.insert(out.end(), head.begin(), head.end());
    out.insert(out.end(), body.begin(), body.end());
}

// Calls `visit(marker, payload)` for each segment before the first scan; false when the
// structure breaks before it.
template <class Visit>
bool walkJpeg(std::span<const std::uint8_t> d, Visit visit)
{
    // Must begin with SOI (FF D8) and be long enough to hold one segment header.
    if (d.size() < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return false;
    std::size_t pos = 2;
    while (pos + 4 <= d.size()) {
        if (d[pos] != 0xFF)
            return false;
        std::uint8_t m = d[pos + 1];
        // Repeated 0xFF bytes may pad before a marker; stepping one byte lets the next pass read
        // the real marker.
        if (m == 0xFF) {
            ++pos; // fill byte
            continue;
        }
        // SOS begins entropy-coded data and EOI ends the image; metadata segments are only sought
        // before these, and reaching them counts as a good structure.
        if (m == 0xDA || m == 0xD9)
            return true;
        // TEM and RST0..RST7 are standalone markers with no length field.
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
            pos += 2;
            continue;
        }
        std::size_t len = std::size_t(d[pos + 2]) << 8 | d[pos + 3];
        // The length must cover at least itself and must fit in what follows the marker; written
        // as a subtraction so the check cannot overflow.
        if (len < 2 || d.size() - (pos + 2) < len)
            return false;
        // The visitor returns false to stop early, which the walk reports as success.
        if (!visit(m, pos, d.subspan(pos + 4, len - 2)))
            return true;
        pos += 2 + len;
    }
    // The data ended before SOS or EOI, which counts as damaged.
    return false;
}

Result<std::vector<std::uint8_t>> embedJpeg(std::span<const std::uint8_t> d, const PictureMetadata& metadata)
{
    // After SOI and the JFIF/JFXX headers, which readers expect first.
    std::size_t insertAt = 2;
    // Stops at the first segment that is not APP0, so insertAt ends up after the run of APP0
    // segments right behind SOI, or at 2 when the first segment is something else.
    bool walked = walkJpeg(d, [&](std::uint8_t m, std::size_t pos, std::span<const std::uint8_t> payload) {
        if (m != 0xE0)
            return false;
        insertAt = pos + 4 + payload.size();
        return true;
    });
    if (!walked)
        return Error{"cannot add settings: damaged JPEG"};
    std::vector<std::uint8_t> out(d.begin(), d.begin() + std::ptrdiff_t(insertAt));
    // What does not fit a segment is left out: the picture matters more than its notes.
    if (!metadata.fields.empty()) {
        std::string packet = xmpPacket(metadata.fields);
        // The APP1 payload is signature plus packet and must fit one segment; a larger packet is
        // dropped while the parameters text can still be written.
        if (packet.size() + kXmpSignature.size() <= kMaxSegmentPayload)
            appendSegment(out, 0xE1, kXmpSignature, packet);
    }
    // The COM segment carries the parameters text unchanged, with no header of its own.
    if (!metadata.parameters.empty() && metadata.parameters.size() <= kMaxSegmentPayload)
        appendSegment(out, 0xFE, {}, metadata.parameters);
    // Everything from the insertion point on, including any earlier metadata segments, is copied
    // unchanged, so the new segments come before older ones and readJpeg, which keeps the first it
    // finds, prefers them.
    out.insert(out.end(), d.begin() + std::ptrdiff_t(insertAt), d.end());
    return out;
}

PictureMetadata readJpeg(std::span<const std::uint8_t> d)
{
    PictureMetadata m;
    bool haveXmp = false;
    // Visits every segment before the first scan; the walk result is ignored because whatever was
    // collected before damage is still returned.
    walkJpeg(d, [&](std::uint8_t marker, std::size_t, std::span<const std::uint8_t> payload) {
        std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
        // Only the first APP1 with the XMP signature is considered; if its packet does not parse,
        // later XMP segments are not tried.
        if (marker == 0xE1 && !haveXmp && text.starts_with(kXmpSignature)) {
            haveXmp = true;
            if (auto fields = parseXmpPacket(text.substr(kXmpSignature.size())))
                m.fields = std::move(*fields);
        } else if (marker == 0xFE && m.parameters.empty() && parseParameters(text)) {
            m.parameters = std::string(text);
        }
        return true;
    });
    return m;
}

// ---- PNG ----------------------------------------------------------------------------

std::uint32_t crc32(std::string_view type, std::string_view data)
{
    // Built once on first use (a function-local static), the byte-at-a-time table for the
    // reflected CRC-32 that PNG chunks carry.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    // PNG's CRC covers the chunk type followed by its data but not the length field; running both
    // parts through one register gives that without joining them.
    for (std::string_view part : {type, data})
        for (unsigned char b : part)
            c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putBe32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(v >> shift));
}

// Reads the big-endian 32-bit integers PNG uses for chunk lengths.
std::uint32_t be32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

void appendITxt(std::vector<std::uint8_t>& out, std::string_view keyword, std::string_view text)
{
    // keyword, NUL, uncompressed, method 0, no language, no translated keyword, text
    std::string data(keyword);
    data.append("\0\0\0\0\0", 5);
    data.append(text);
    // The chunk layout is length of data only, type, data, CRC.
    putBe32(out, std::uint32_t(data.size()));
    out.insert(out.end(), {'i', 'T', 'X', 't'});
    out.insert(out.end(), data.begin(), data.end());
    putBe32(out, crc32("iTXt", data));
}

constexpr std::size_t kPngSignature = 8;

Result<std::vector<std::uint8_t>> embedPng(std::span<const std::uint8_t> d, const PictureMetadata& metadata)
{
    // The first chunk after the 8-byte signature must be IHDR; the signature itself is not
    // compared here.
    if (d.size() < kPngSignature + 12 || std::memcmp(d.data() + kPngSignature + 4, "IHDR", 4) != 0)
        return Error{"cannot add settings: damaged PNG"};
    std::size_t ihdrLen = be32(d.data() + kPngSignature);
    // Written as a subtraction after the minimum-size check so a huge declared IHDR length cannot
    // overflow the bound.
    if (d.size() - kPngSignature - 12 < ihdrLen)
        return Error{"cannot add settings: damaged PNG"};
    // Signature, then IHDR's length, type, data and CRC (12 bytes plus data); the new chunks go
    // right after it, before any other chunk.
    std::size_t insertAt = kPngSignature + 12 + ihdrLen;
    std::vector<std::uint8_t> out(d.begin(), d.begin() + std::ptrdiff_t(insertAt));
    if (!metadata.fields.empty())
        appendITxt(out, kPngXmpKeyword, xmpPacket(metadata.fields));
    if (!metadata.parameters.empty())
        appendITxt(out, kParametersKeyword, metadata.parameters);
    out.insert(out.end(), d.begin() + std::ptrdiff_t(insertAt), d.end());
    return out;
}

// The text of a tEXt or uncompressed iTXt chunk named `keyword`, if this is one.
std::optional<std::string_view> pngText(std::string_view type, std::string_view data, std::string_view keyword)
{
    // Both tEXt and iTXt begin with the keyword and a NUL; a chunk without one, or with another
    // keyword, is not this text.
    std::size_t nul = data.find('\0');
    if (nul == std::string_view::npos || data.substr(0, nul) != keyword)
        return std::nullopt;
    if (type == "tEXt")
        return data.substr(nul + 1);
    // Needs the compression flag and method bytes after the keyword's NUL; a nonzero flag means
    // compressed text.
    if (type != "iTXt" || data.size() < nul + 3 || data[nul + 1] != 0)
        return std::nullopt; // compressed text is not read
    // The language tag and the translated keyword each end with a NUL; the text is whatever
    // follows the second one.
    std::size_t language = data.find('\0', nul + 3);
    if (language == std::string_view::npos)
        return std::nullopt;
    std::size_t translated = data.find('\0', language + 1);
    if (translated == std::string_view::npos)
        return std::nullopt;
    return data.substr(translated + 1);
}

PictureMetadata readPng(std::span<const std::uint8_t> d)
{
    PictureMetadata m;
    bool haveXmp = false;
    std::size_t pos = kPngSignature;
    // Each chunk needs at least 12 bytes of length, type and CRC. pos stays within the data
    // because a chunk is only skipped after its length was checked to fit.
    while (d.size() - pos >= 12) {
        std::size_t len = be32(d.data() + pos);
        std::string_view type(reinterpret_cast<const char*>(d.data() + pos + 4), 4);
        // A chunk that claims more data than remains ends the scan, like IEND; whatever was found
        // before is kept. CRCs are not checked.
        if (len > d.size() - pos - 12 || type == "IEND")
            break;
        // Text chunks above the read limit are skipped unread, but the scan goes on past them.
        if (len <= kMaxMetadataBytes && (type == "iTXt" || type == "tEXt")) {
            std::string_view data(reinterpret_cast<const char*>(d.data() + pos + 8), len);
            // As in readJpeg, only the first XMP iTXt chunk is tried, whether or not its packet
            // parses.
            if (!haveXmp && type == "iTXt") {
                if (auto packet = pngText(type, data, kPngXmpKeyword)) {
                    haveXmp = true;
                    if (auto fields = parseXmpPacket(*packet))
                        m.fields = std::move(*fields);
                }
            }
            // Parameters text may be in tEXt or in uncompressed iTXt; the first chunk whose text
            // parses as parameters wins.
            if (m.parameters.empty())
                if (auto text = pngText(type, data, kParametersKeyword); text && parseParameters(*text))
                    m.parameters = std::string(*text);
        }
        pos += 12 + len;
    }
    return m;
}

} // namespace

std::optional<std::string> PictureMetadata::field(std::string_view name) const
{
    // A linear scan; with duplicate names the first occurrence is returned.
    for (const auto& [key, value] : fields)
        if (key == name)
            return value;
    return std::nullopt;
}

std::optional<std::string> ParametersText::setting(std::string_view key) const
{
    // Linear, first match wins for a repeated key.
    for (const auto& [k, v] : settings)
        if (k == key)
            return v;
    return std::nullopt;
}

std::string xmpPacket(const std::vector<PictureMetadata::Field>& fields)
{
    // The fields become attributes of a single self-closing rdf:Description, with our namespace
    // declared in double quotes, the form parseXmpPacket looks for.
    std::string p = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                    " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                    "  <rdf:Description rdf:about=\"\"\n"
                    "    xmlns:";
    p += kSettingsPrefix;
    p += "=\"";
    p += kSettingsNamespace;
    p += "\"";
    for (const auto& [name, value] : fields) {
        // Names that are not valid XML names are dropped silently, so such a field does not
        // survive a round trip while the others do.
        if (!isXmlName(name))
            continue;
        p += "\n    ";
        p += kSettingsPrefix;
        p += ":" + name + "=\"" + escapeAttribute(value) + "\"";
    }
    p += "/>\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"r\"?>";
    return p;
}

std::optional<std::vector<PictureMetadata::Field>> parseXmpPacket(std::string_view packet)
{
    // Not a full XML parser: it finds the first tag that declares our namespace, with either quote
    // style, reads that tag's attributes, and takes those in our namespace, whatever prefix they
    // use.
    if (packet.size() > kMaxMetadataBytes)
        return std::nullopt;
    // Find the element that declares our namespace, whatever prefix it was given.
    std::string declaration = "=\"" + std::string(kSettingsNamespace) + "\"";
    std::size_t decl = packet.find(declaration);
    if (decl == std::string_view::npos) {
        declaration = "='" + std::string(kSettingsNamespace) + "'";
        decl = packet.find(declaration);
    }
    if (decl == std::string_view::npos)
        return std::nullopt;
    // The declaration lies inside some tag; the nearest '<' before it is taken as that tag's
    // start.
    std::size_t tagStart = packet.rfind('<', decl);
    if (tagStart == std::string_view::npos)
        return std::nullopt;
    std::size_t i = tagStart + 1;
    // Skips the element name, such as rdf:Description, up to the first attribute.
    while (i < packet.size() && !isSpace(packet[i]) && packet[i] != '>' && packet[i] != '/')
        ++i;

    std::vector<std::pair<std::string, std::string>> attributes;
    for (;;) {
        while (i < packet.size() && isSpace(packet[i]))
            ++i;
        if (i >= packet.size())
            return std::nullopt; // the tag never ends
        // The attribute list ends at '>' or '/>'; child elements are not read, so fields written
        // as elements are ignored.
        if (packet[i] == '>' || packet.substr(i, 2) == "/>")
            break;
        std::size_t nameStart = i;
        // Attribute names include their prefix, for example qms:Seed.
        while (i < packet.size() && (isNameChar(packet[i]) || packet[i] == ':'))
            ++i;
        std::string_view name = packet.substr(nameStart, i - nameStart);
        while (i < packet.size() && isSpace(packet[i]))
            ++i;
        if (name.empty() || i >= packet.size() || packet[i] != '=')
            return std::nullopt;
        ++i;
        while (i < packet.size() && isSpace(packet[i]))
            ++i;
        if (i >= packet.size() || (packet[i] != '"' && packet[i] != '\''))
            return std::nullopt;
        char quote = packet[i++];
        std::size_t close = packet.find(quote, i);
        if (close == std::string_view::npos)
            return std::nullopt;
        std::string_view raw = packet.substr(i, close - i);
        // A literal '<' is not allowed in an attribute value, and finding one means the scan has
        // run into markup.
        if (raw.find('<') != std::string_view::npos)
            return std::nullopt;
        auto value = unescapeAttribute(raw);
        if (!value)
            return std::nullopt;
        attributes.emplace_back(std::string(name), std::move(*value));
        i = close + 1;
    }

    // The prefix bound to our namespace, with its colon. Declaring it as xmlns:x gives "x:", so
    // x:Seed yields the field Seed; if it is declared more than once, the last declaration wins.
    std::string prefix;
    for (const auto& [name, value] : attributes)
        if (name.starts_with("xmlns:") && value == kSettingsNamespace)
            prefix = name.substr(6) + ":";
    // An empty result means our namespace was only the default namespace (no prefix), and ":"
    // comes from a bare "xmlns:"; in both cases there are no prefixed attributes to read.
    if (prefix.size() < 2)
        return std::nullopt;
    std::vector<PictureMetadata::Field> fields;
    // Keeps attribute order; the namespace declarations themselves and attributes in other
    // namespaces do not start with the prefix and are left out.
    for (auto& [name, value] : attributes)
        if (name.starts_with(prefix) && isXmlName(std::string_view(name).substr(prefix.size())))
            fields.emplace_back(name.substr(prefix.size()), std::move(value));
    return fields;
}

std::string formatParameters(const ParametersText& text)
{
    // Example: prompt "cat", negative "dog" and settings (Steps, 20) give "cat\nNegative prompt:
    // dog\nSteps: 20". The settings always take the last line, which parseParameters relies on.
    std::string out = text.prompt;
    if (!text.negativePrompt.empty())
        out += "\nNegative prompt: " + text.negativePrompt;
    out += "\n";
    bool first = true;
    for (const auto& [key, value] : text.settings) {
        if (!first)
            out += ", ";
        first = false;
        out += key + ": " + quoteIfNeeded(value);
    }
    return out;
}

std::optional<ParametersText> parseParameters(std::string_view original)
{
    if (original.size() > kMaxMetadataBytes)
        return std::nullopt;
    // Windows line ends read like any others.
    std::string normalised;
    normalised.reserve(original.size());
    // Drops a '\r' only when a '\n' follows; a lone '\r' stays in the text.
    for (std::size_t i = 0; i < original.size(); ++i)
        if (!(original[i] == '\r' && i + 1 < original.size() && original[i + 1] == '\n'))
            normalised += original[i];
    std::string_view text = normalised;
    // Trailing line breaks are removed so the settings line is the last line with content.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    // Without any line break the whole text is the settings line and the prompt stays empty.
    std::size_t lastBreak = text.rfind('\n');
    std::string_view last = lastBreak == std::string_view::npos ? text : text.substr(lastBreak + 1);
    auto settings = parseSettingsLine(last);
    if (!settings)
        return std::nullopt;
    ParametersText p;
    p.settings = std::move(*settings);
    std::string_view body = lastBreak == std::string_view::npos ? std::string_view{} : text.substr(0, lastBreak);
    constexpr std::string_view kNegative = "Negative prompt:";
    // The negative prompt starts at a line that begins with the label, either the first body line
    // or any later one; from there to the settings line all of it is the negative prompt, even
    // across several lines. Example: "cat\nNegative prompt: dog\nSteps: 20" gives prompt "cat",
    // negative "dog".
    std::size_t neg = body.starts_with(kNegative) ? 0 : body.find("\n" + std::string(kNegative));
    if (neg != std::string_view::npos) {
        // Skips the label, plus the newline before it when it is not at the start.
        std::size_t start = neg == 0 ? kNegative.size() : neg + 1 + kNegative.size();
        std::string_view negative = body.substr(start);
        if (negative.starts_with(' '))
            negative.remove_prefix(1);
        p.negativePrompt = std::string(negative);
        body = body.substr(0, neg);
    }
    p.prompt = std::string(body);
    return p;
}

Result<std::vector<std::uint8_t>> embedMetadata(std::span<const std::uint8_t> picture, const PictureMetadata& metadata)
{
    switch (sniffImageFormat(picture)) {
    case ImageFormat::jpeg:
        // Empty metadata gives a plain copy of the bytes, without checking their structure.
        return metadata.empty() ? std::vector<std::uint8_t>(picture.begin(), picture.end()) : embedJpeg(picture, metadata);
    case ImageFormat::png:
        return metadata.empty() ? std::vector<std::uint8_t>(picture.begin(), picture.end()) : embedPng(picture, metadata);
    default:
        return Error{"cannot add settings to this kind of picture"};
    }
}

Result<std::vector<std::uint8_t>> encodePicture(const Picture& picture, ImageFormat format,
                                                const PictureMetadata& metadata, int quality)
{
    if (format != ImageFormat::jpeg && format != ImageFormat::png)
        return Error{"pictures are written as JPEG or PNG"};
    // With no metadata, or when encoding fails, the encoder's result is returned as it is.
    auto bytes = format == ImageFormat::jpeg ? picture.jpegData(quality) : picture.pngData();
    if (!bytes || metadata.empty())
        return bytes;
    return embedMetadata(*bytes, metadata);
}

Status writePicture(const Picture& picture, const std::filesystem::path& path, ImageFormat format,
                    const PictureMetadata& metadata, int quality)
{
    auto bytes = encodePicture(picture, format, metadata, quality);
    if (!bytes)
        return bytes.error();
    // Like any picture write, into a folder that exists: a mistyped path makes none.
    std::error_code ec;
    const auto folder = path.parent_path();
    // is_directory with an error_code does not throw, so a folder that cannot be inspected is
    // treated as missing.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        return Error{"cannot write " + path.string()};
    return writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

PictureMetadata readPictureMetadata(std::span<const std::uint8_t> picture)
{
    // The format comes from the bytes themselves, not from a file name; anything other than JPEG
    // or PNG reads as empty metadata.
    switch (sniffImageFormat(picture)) {
    case ImageFormat::jpeg: return readJpeg(picture);
    case ImageFormat::png: return readPng(picture);
    default: return {};
    }
}

} // namespace qm
