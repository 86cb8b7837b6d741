// What a run calls of the host's design and design instance: the design's engine manager
// and message handler, report accumulation and the new-solution notification of an instance.
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/DesignMessageHandler.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "platform/host/solution/DesignDerivedDataManager.h"

size_t DesignMessageHandler::FlushMessages(int code, bool flag, const BrevixCommandContext& context)
{
    MessageWindow* window = m_desktop ? m_desktop->GetMessageHandler() : nullptr;
    if (window)
        for (const BrevixMessage& m : m_messages) window->Post(m, context);
    const size_t count = m_messages.size();
    m_messages.clear();
    m_flushes.push_back({code, flag, context, count});
    return count;
}

DesignMessageHandler* DesignBase::GetIMessageHandler()
{
    if (!m_messageHandler) m_messageHandler = std::make_unique<DesignMessageHandler>();
    m_messageHandler->SetDesktop(GetDesktop());
    return m_messageHandler.get();
}

IEngineManager* DesignBase::GetIEngineManager() const
{
    return m_factory ? m_factory->GetEngineManager() : nullptr;
}

void DesignInstanceBase::AccumulateAllReports(bool on, int count)
{
    NoteHostAction(AString::Format(L"AccumulateAllReports %d %d", on ? 1 : 0, count));
    // The instance's reports recompute their dirty traces (every display type).
    if (DesignBase* design = GetDesignBase()) design->GetDerivedDataManager()->AccumulateAllReports(this, on, -1);
}

void DesignInstanceBase::NotifyChildrenOfNewSolutionData(long solutionId)
{
    NoteHostAction(AString::Format(L"NotifyChildrenOfNewSolutionData %ld", solutionId));
}
