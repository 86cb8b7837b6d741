// The stand-in host's project file.
#include "tools/host/Project.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace host {

const wchar_t* const Project::kTopBlockName = L"TarvicProject";

namespace {

// Project files larger than this are refused rather than read into memory.
constexpr std::uintmax_t kMaxProjectBytes = std::uintmax_t(1) << 30;

std::string SystemError(int err) { return std::generic_category().message(err); }

}  // namespace

Project::Project() : m_root(kTopBlockName) {}

bool Project::Open(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        m_error = path + ": " + (fs::exists(path, ec) ? "not a regular file" : "no such file");
        return false;
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        m_error = path + ": " + ec.message();
        return false;
    }
    if (size > kMaxProjectBytes) {
        m_error = path + ": file too large for a project (" + std::to_string(size) + " bytes)";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        m_error = path + ": " + SystemError(errno);
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        m_error = path + ": read error";
        return false;
    }
    // A UTF-8 byte-order mark is allowed.
    std::string_view body(text);
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);

    io::CBlock root;
    const io::CBlockReadResult r = io::ReadBlockText(body, root);
    if (!r.ok) {
        m_error = path + ": " + r.message;
        return false;
    }
    if (root.Name() != AString(kTopBlockName)) {
        m_error = path + ": line 1: not a project file (top block '" + root.Name().UTF8() + "', expected '" +
                  AString(kTopBlockName).UTF8() + "')";
        return false;
    }
    m_root = std::move(root);
    m_path = path;
    m_error.clear();
    return true;
}

bool Project::Save(const std::string& path)
{
    const std::string text = io::WriteBlockText(m_root);
    const std::string temp = path + ".saving";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            m_error = temp + ": " + SystemError(errno);
            return false;
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            m_error = temp + ": write error";
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        m_error = path + ": " + SystemError(errno);
        std::remove(temp.c_str());
        return false;
    }
    m_path = path;
    m_error.clear();
    return true;
}

std::string Project::Summary() const
{
    size_t values = 0, funcs = 0, blocks = 0;
    std::string nested;
    for (const auto& item : m_root) {
        switch (item->ItemKind()) {
        case io::CBlock_item::kNamedValue: ++values; break;
        case io::CBlock_item::kFunc: ++funcs; break;
        case io::CBlock_item::kBlock:
            ++blocks;
            nested += "  block '" + item->Name().UTF8() + "' (" +
                      std::to_string(static_cast<const io::CBlock&>(*item).Size()) + " items)\n";
            break;
        }
    }
    return "project '" + m_root.Name().UTF8() + "': " + std::to_string(m_root.Size()) + " items (" +
           std::to_string(values) + " values, " + std::to_string(funcs) + " function items, " +
           std::to_string(blocks) + " blocks)\n" + nested;
}

}  // namespace host
