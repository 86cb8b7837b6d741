#include "engine/OrvelProgressInterface.h"

#include "engine/OrvelEngineRun.h"
#include "module/ModuleDesktop.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/solution/EngineManager.h"

#include <string>

namespace {

AString TextOf(BSTR text) { return text ? AString(std::wstring(text, SysStringLen(text))) : AString(); }

// A packed message from the engine; false for a text that is no packed message.
bool UnpackMessage(BSTR packed, BrevixMessage& message)
{
    return packed && message.Unpack(TextOf(packed));
}

}  // namespace

HRESULT COrvelProgressInterface::Progress(double fraction, BSTR text)
{
    if (m_run) m_run->UpdateProgressBar(fraction, TextOf(text));
    return S_OK;
}

HRESULT COrvelProgressInterface::Done(LONG status)
{
    COrvelEngineRun* run = m_run;
    // A stopped run has told its manager already; a second done call has nothing to complete.
    if (!run || run->IsStopped() || run->IsJobEnded()) return S_OK;
    EngineManager* manager = run->GetEngineManager();
    run->OnJobDone(status != 2);
    if (status != 0)
        if (CosimMasterRun* master = run->GetMasterRun()) master->OnSlaveFinished();
    if (manager) manager->AnalysisIsDone(run);
    return S_OK;
}

HRESULT COrvelProgressInterface::Message(BSTR packedMessage)
{
    BrevixMessage message;
    if (!UnpackMessage(packedMessage, message)) return S_OK;
    auto* instance = m_run ? dynamic_cast<DesignInstanceBase*>(m_run->GetDesignInstance()) : nullptr;
    IProject* project = instance ? instance->GetIProject() : nullptr;
    const DesktopMessage shown(message, project, instance);
    // An engine message is never lost: without a run that can show it, the desktop shows it.
    if (m_run && m_run->GetMessageSink())
        m_run->PostRunMessage(shown);
    else if (MessageWindow* window = GetDesktopMessageHandler())
        window->Post(shown);
    return S_OK;
}

HRESULT COrvelProgressInterface::GetMessageText(BSTR* packedMessage)
{
    BrevixMessage message;
    if (!packedMessage || !UnpackMessage(*packedMessage, message)) return S_OK;
    if (MessageWindow* window = GetDesktopMessageHandler()) message.SetMessageText(window->GetMessageText(message));
    const AString packed = message.Pack();
    BSTR replaced = SysAllocStringLen(packed.data(), static_cast<unsigned>(packed.size()));
    if (!replaced) return S_OK;
    SysFreeString(*packedMessage);
    *packedMessage = replaced;
    return S_OK;
}

HRESULT COrvelProgressInterface::CosimNotify(LONG value)
{
    if (CosimMasterRun* master = m_run ? m_run->GetMasterRun() : nullptr) {
        const long forwarded = value;
        master->OnCosimNotification(forwarded);
    }
    return S_OK;
}
