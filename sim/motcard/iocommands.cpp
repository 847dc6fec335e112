// Inputs and outputs of the card: the general word, the extension boards' low
// and high words, the input test mode and the flashing-output variables.
#include "controller.h"

#include "textparse.h"

#include <cctype>
#include <cstring>

namespace motcard {

std::string Controller::ioCommand(const std::string &text, bool *ok)
{
    size_t pos = 1;
    while (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos])))
        ++pos;
    // names carry digits inside ("L32EX..."), so take the letters after them too
    if (pos + 2 < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))
        && (text.compare(1, 3, "L32") == 0 || text.compare(1, 3, "H24") == 0)) {
        pos = 4;
        while (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos])))
            ++pos;
    }
    const std::string name = text.substr(1, pos - 1);
    long board = 0;
    if (!readInt(text, pos, &board) || board < 0)
        return *ok = false, std::string();
    const std::string key = name + std::to_string(board);
    std::string rest = trim(text.substr(pos));
    const bool input = name == "GPRIN" || name == "L32EXRIN" || name == "H24EXRIN";
    const bool output = name == "GPOUT" || name == "L32EXOUT" || name == "H24EXOUT";
    if (name == "VGI") {
        // input test mode: force one input
        if (rest.empty())
            return format("%d", m_words["VGI" + std::to_string(board)]);
        if (rest[0] != '=')
            return *ok = false, std::string();
        double v = 0;
        if (!parseNumber(rest.substr(1), &v))
            return *ok = false, std::string();
        m_words["VGI" + std::to_string(board)] = v != 0;
        return "OK";
    }
    if ((!input && !output) || board < 1 || (name == "GPRIN" && board != 1) || (name == "GPOUT" && board != 1))
        return *ok = false, std::string();
    if (rest.empty()) {
        // in the input test mode ("I1=1") the card's own inputs read as forced
        if (key == "GPRIN1" && variable(1) != 0) {
            unsigned int word = 0;
            for (int i = 0; i < 32; ++i) {
                auto f = m_words.find("VGI" + std::to_string(i));
                if (f != m_words.end() && f->second)
                    word |= 1u << i;
            }
            return format("%d", int(word));
        }
        auto it = m_words.find(key);
        return format("%d", it == m_words.end() ? 0 : it->second);
    }
    if (!output || rest[0] != '=')
        return *ok = false, std::string();
    std::string value = trim(rest.substr(1));
    size_t p = 0;
    long v = 0;
    if (!readInt(value, p, &v) || p != value.size())
        return *ok = false, std::string();
    m_words[key] = int(static_cast<unsigned int>(v));
    return "OK";
}

int Controller::setInput(const std::string &word, int value)
{
    size_t pos = 0;
    for (const char *name : {"GPRIN", "L32EXRIN", "H24EXRIN"}) {
        if (startsWith(word, name))
            pos = std::strlen(name);
    }
    long board = 0;
    if (pos == 0 || !readInt(word, pos, &board) || pos != word.size() || board < 1
        || (startsWith(word, "GPRIN") && board != 1))
        return -1;
    m_words[word] = value;
    return 0;
}

} // namespace motcard
