// WebSenderLimits.cpp - what one sender may cost the web service: the subjects its counts are kept
// by, and bounds taken before the work they pay for (the counts are the store's: see WebStore.h).
#include "WebServiceCore.h"

#include "WebServiceParts.h"

using namespace webparts;

namespace webparts
{
// The subjects of the sender counts (SenderEvent): an address, an account, an account from an address.
std::string FromAddress(const std::string& address) { return "a:" + WebSenderOf(address); }
std::string OfAccount(int64_t id) { return "n:" + std::to_string(id); }
std::string AccountFrom(int64_t id, const std::string& address)
{
  return "p:" + std::to_string(id) + " " + WebSenderOf(address);
}
}  // namespace webparts

WebServiceCore::TakenEvents::~TakenEvents()
{
  for (const Taken& t : m_taken)
    try
    {
      m_store.GiveBackEvent(t.kind, t.subject, t.at);
    }
    catch (const StoreError& e)  // the event then counts until it leaves its window
    {
      Log("could not give back a counted event: %s", e.what());
    }
}

bool WebServiceCore::TakenEvents::Take(SenderEvent kind, const std::string& subject, int64_t since, int limit,
                                       int64_t at)
{
  if (!m_store.TakeEvent(kind, subject, since, limit, at))
    return false;
  m_taken.push_back(Taken{kind, subject, at});
  return true;
}

bool WebServiceCore::RegistrationsLeft(const std::string& address)
{
  return m_store->CountEvents(SenderEvent::Registration, FromAddress(address),
                              Now() - m_options.registrationWindowSeconds) < m_options.registrationsPerAddress;
}

bool WebServiceCore::TakeAccountEvent(SenderEvent kind, int64_t accountId, int limit, const char* refusal)
{
  int64_t now = Now();
  if (m_store->TakeEvent(kind, OfAccount(accountId), now - m_options.accountDaySeconds, limit, now))
    return true;
  Refused(refusal);
  return false;
}
