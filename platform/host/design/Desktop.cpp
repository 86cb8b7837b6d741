/*
 * Supplies the desktop's option, message-box, menu and product calls from plain members. Options
 * go straight to the one option store, whatever scope is passed. Message boxes take prepared
 * answers and log each question with its answer.
 */
#include "platform/host/design/Desktop.h"

#include "platform/mfc/Menu.h"

#include "platform/mfc/Dialog.h"

int CDesktop::GetRegistryInt(int, const AString& section, const AString& key, int defaultValue)
{
    return m_options.GetInt(section, key, defaultValue);
}

bool CDesktop::SetRegistryInt(int, const AString& section, const AString& key, int value)
{
    return m_options.SetInt(section, key, value);
}

AString CDesktop::GetRegistryString(int, const AString& section, const AString& key, const AString& defaultValue)
{
    return m_options.GetString(section, key, defaultValue);
}

bool CDesktop::SetRegistryString(int, const AString& section, const AString& key, const AString& value)
{
    return m_options.SetString(section, key, value);
}

int CDesktop::MessageBox(const AString& text, const AString& caption, UINT type)
{
    int answer;
    // A queued answer is used up by one box, whereas the batch answer stays for later ones; 0
    // means that none is set.
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    } else if (m_batchAnswer != 0) {
        answer = m_batchAnswer;
    } else {
        // The low four bits hold the button kind: MB_YESNO with MB_ICONQUESTION is 0x24, which
        // gives 4 and so IDNO.
        switch (type & 0xF) {
        case MB_OK: answer = IDOK; break;
        case MB_YESNO: answer = IDNO; break;
        default: answer = IDCANCEL; break;
        }
    }
    m_asked.push_back({text, caption, type, answer});
    return answer;
}

size_t CDesktop::DropQueuedAnswers()
{
    const size_t dropped = m_answers.size() + m_editedTexts.size();
    m_answers.clear();
    m_editedTexts.clear();
    return dropped;
}

bool CDesktop::GetHostMenuItems(int kind, CMenu& menu)
{
    auto it = m_hostMenus.find(kind);
    // With no items the menu is left as it was, not even created.
    if (it == m_hostMenus.end() || it->second.empty()) return false;
    if (!menu.IsLoaded()) menu.CreatePopupMenu();
    for (const auto& [id, text] : it->second) menu.AppendMenu(id, text);
    return true;
}

bool CDesktop::RegisterProduct(const AString& productName)
{
    if (m_refuseProducts || productName.empty()) return false;
    m_products.push_back(productName);
    return true;
}
