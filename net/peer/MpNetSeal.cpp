// MpNetSeal.cpp - the seal of a peer's datagrams (MpNetSeal.h).
#include "MpNetSeal.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace
{
uint64_t GetU64(const uint8_t* p)
{
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i)
    v = v << 8 | p[i];
  return v;
}

void PutU64(uint8_t* p, uint64_t v)
{
  for (int i = 0; i < 8; ++i)
    p[i] = uint8_t(v >> (8 * i));
}

// The IETF construction's 96-bit nonce: four zero bytes and the datagram's number.
void Nonce(uint64_t number, uint8_t nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES])
{
  static_assert(crypto_aead_chacha20poly1305_ietf_NPUBBYTES == 12);
  memset(nonce, 0, 4);
  PutU64(nonce + 4, number);
}

// A sender's first number: its clock's microseconds, so that keys installed again go on above every number
// sent with them before (fewer than a million datagrams a second to one address).
uint64_t FirstNumber()
{
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count());
}

bool SodiumReady()
{
  static const bool ready = sodium_init() >= 0;
  return ready;
}
}  // namespace

struct MpNetSeal::Entry
{
  MpNetSealKeys keys;
  bool strict = true;  // sends sealed, takes only sealed
  bool endsWithConnection = false;
  uint64_t endsAtMs = 0;  // its connection ended: it goes then (the last goodbyes leave sealed first)
  uint64_t sendNext = 0;
  // The numbers opened: the highest, and a bit for each of the window's below and at it.
  bool any = false;
  uint64_t highest = 0;
  uint64_t seen[MP_NET_SEAL_WINDOW / 64] = {};

  bool Fresh(uint64_t n) const
  {
    if (!any || n > highest)
      return true;
    if (highest - n >= MP_NET_SEAL_WINDOW)
      return false;
    return !(seen[(n / 64) % (MP_NET_SEAL_WINDOW / 64)] >> (n % 64) & 1);
  }

  void Mark(uint64_t n)
  {
    if (!any || n > highest)
    {
      if (!any || n - highest >= MP_NET_SEAL_WINDOW)
        std::fill(std::begin(seen), std::end(seen), 0);
      else
        for (uint64_t k = highest + 1; k <= n; ++k)
          seen[(k / 64) % (MP_NET_SEAL_WINDOW / 64)] &= ~(uint64_t(1) << (k % 64));
      highest = n;
      any = true;
    }
    seen[(n / 64) % (MP_NET_SEAL_WINDOW / 64)] |= uint64_t(1) << (n % 64);
  }
};

MpNetSealKeys MpNetSealKeysFrom(const MpNetSealKey& secret, const uint8_t* salt, size_t saltSize, const char* context,
                                bool initiator)
{
  static_assert(crypto_kdf_KEYBYTES == MP_NET_SEAL_KEY_BYTES && crypto_kdf_CONTEXTBYTES == 8);
  SodiumReady();
  uint8_t own[crypto_kdf_KEYBYTES];
  crypto_generichash(own, sizeof own, saltSize ? salt : nullptr, saltSize, secret.data(), secret.size());
  char ctx[crypto_kdf_CONTEXTBYTES] = {};
  memcpy(ctx, context, std::min(strlen(context), sizeof ctx));
  MpNetSealKey fromInitiator, toInitiator;
  crypto_kdf_derive_from_key(fromInitiator.data(), fromInitiator.size(), 1, ctx, own);
  crypto_kdf_derive_from_key(toInitiator.data(), toInitiator.size(), 2, ctx, own);
  sodium_memzero(own, sizeof own);
  MpNetSealKeys keys;
  keys.send = initiator ? fromInitiator : toInitiator;
  keys.receive = initiator ? toInitiator : fromInitiator;
  return keys;
}

void MpNetSeal::Install(const MpNetSystemAddress& address, const MpNetSealKeys& keys, MpNetSealMode mode,
                        bool endsWithConnection)
{
  SodiumReady();
  auto e = std::make_shared<Entry>();
  e->keys = keys;
  e->strict = mode == MpNetSealMode::Always;
  e->endsWithConnection = endsWithConnection;
  e->sendNext = FirstNumber();
  std::lock_guard<std::mutex> guard(m_lock);
  m_byAddress[Key(address)] = std::move(e);
}

void MpNetSeal::Expect(const MpNetSealKeys& keys, uint64_t untilMs)
{
  SodiumReady();
  std::lock_guard<std::mutex> guard(m_lock);
  for (Expected& x : m_expected)
    if (sodium_memcmp(x.entry->keys.receive.data(), keys.receive.data(), MP_NET_SEAL_KEY_BYTES) == 0 &&
        sodium_memcmp(x.entry->keys.send.data(), keys.send.data(), MP_NET_SEAL_KEY_BYTES) == 0)
    {
      x.untilMs = std::max(x.untilMs, untilMs);
      return;
    }
  if (m_expected.size() >= kMostExpected)
  {
    const auto ends = std::find_if(m_expected.begin(), m_expected.end(), [](const Expected& x) { return x.untilMs != kKept; });
    m_expected.erase(ends != m_expected.end() ? ends : m_expected.begin());
  }
  auto e = std::make_shared<Entry>();
  e->keys = keys;
  e->sendNext = FirstNumber();
  m_expected.push_back({std::move(e), untilMs});
}

void MpNetSeal::EndKept()
{
  std::lock_guard<std::mutex> guard(m_lock);
  std::erase_if(m_expected, [](const Expected& x) { return x.untilMs == kKept; });
}

bool MpNetSeal::KeepsAny()
{
  std::lock_guard<std::mutex> guard(m_lock);
  return std::any_of(m_expected.begin(), m_expected.end(), [](const Expected& x) { return x.untilMs == kKept; });
}

bool MpNetSeal::OpenedWithKept(const MpNetSystemAddress& address)
{
  std::lock_guard<std::mutex> guard(m_lock);
  const Entry* e = Find(address);
  if (!e)
    return false;
  // By the keys, not the entry: the address may have bound the join's expected keys before the match kept
  // the same keys anew.
  return std::any_of(m_expected.begin(), m_expected.end(), [e](const Expected& x) {
    return x.untilMs == kKept &&
           sodium_memcmp(x.entry->keys.receive.data(), e->keys.receive.data(), MP_NET_SEAL_KEY_BYTES) == 0;
  });
}

void MpNetSeal::Remove(const MpNetSystemAddress& address)
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_byAddress.erase(Key(address));
}

void MpNetSeal::ConnectionEnded(const MpNetSystemAddress& address)
{
  std::lock_guard<std::mutex> guard(m_lock);
  const auto it = m_byAddress.find(Key(address));
  if (it != m_byAddress.end() && it->second->endsWithConnection && !it->second->endsAtMs)
    it->second->endsAtMs = MpNetNowMs() + kLingerMs;
}

void MpNetSeal::DropEnded(const MpNetSystemAddress& address)
{
  std::lock_guard<std::mutex> guard(m_lock);
  const auto it = m_byAddress.find(Key(address));
  if (it != m_byAddress.end() && it->second->endsAtMs)
    m_byAddress.erase(it);
}

MpNetSeal::Entry* MpNetSeal::Find(const MpNetSystemAddress& address)
{
  const auto it = m_byAddress.find(Key(address));
  if (it == m_byAddress.end())
    return nullptr;
  if (it->second->endsAtMs && MpNetNowMs() >= it->second->endsAtMs)
  {
    m_byAddress.erase(it);
    return nullptr;
  }
  return it->second.get();
}

void MpNetSeal::Clear()
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_byAddress.clear();
  m_expected.clear();
}

bool MpNetSeal::Has(const MpNetSystemAddress& address)
{
  std::lock_guard<std::mutex> guard(m_lock);
  return Find(address) != nullptr;
}

bool MpNetSeal::SealsTo(const MpNetSystemAddress& address)
{
  std::lock_guard<std::mutex> guard(m_lock);
  const Entry* e = Find(address);
  return e && e->strict;
}

MpNetSealCounts MpNetSeal::Counts() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_counts;
}

void MpNetSeal::CountUnopened()
{
  std::lock_guard<std::mutex> guard(m_lock);
  ++m_counts.failed;
}

size_t MpNetSeal::Seal(const MpNetSystemAddress& to, const uint8_t* plain, size_t size, uint8_t* out)
{
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_byAddress.empty())
    return 0;
  Entry* found = Find(to);
  if (!found || !found->strict)
    return 0;
  Entry& e = *found;
  const uint64_t number = e.sendNext++;
  uint8_t nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES];
  Nonce(number, nonce);
  PutU64(out, number);
  crypto_aead_chacha20poly1305_ietf_encrypt_detached(out + MP_NET_SEAL_NUMBER_BYTES, out + MP_NET_SEAL_NUMBER_BYTES + size,
                                                     nullptr, plain, size, nullptr, 0, nullptr, nonce,
                                                     e.keys.send.data());
  ++m_counts.sealed;
  return size + MP_NET_SEAL_OVERHEAD;
}

bool MpNetSeal::TryOpen(Entry& e, const uint8_t* data, size_t size, Verdict* verdict)
{
  if (size < MP_NET_SEAL_OVERHEAD || size - MP_NET_SEAL_OVERHEAD > m_opened.size())
    return false;
  const uint64_t number = GetU64(data);
  const size_t plain = size - MP_NET_SEAL_OVERHEAD;
  uint8_t nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES];
  Nonce(number, nonce);
  // The number is checked after the tag: an unproved number must neither count as a replay nor move the
  // window.
  if (crypto_aead_chacha20poly1305_ietf_decrypt_detached(m_opened.data(), nullptr, data + MP_NET_SEAL_NUMBER_BYTES,
                                                         plain, data + MP_NET_SEAL_NUMBER_BYTES + plain, nullptr, 0,
                                                         nonce, e.keys.receive.data()) != 0)
    return false;
  if (!e.Fresh(number))
  {
    ++m_counts.replayed;
    *verdict = Verdict::Replayed;
    return true;
  }
  e.Mark(number);
  e.strict = true;  // OnceAnswered: the other side seals, so from now on this side does too
  m_openedSize = plain;
  ++m_counts.opened;
  *verdict = Verdict::Opened;
  return true;
}

MpNetSeal::Verdict MpNetSeal::Open(const MpNetSystemAddress& from, const uint8_t* data, size_t size, uint64_t nowMs)
{
  std::lock_guard<std::mutex> guard(m_lock);
  Verdict verdict = Verdict::Plain;
  if (Entry* found = m_byAddress.empty() ? nullptr : Find(from))
  {
    Entry& e = *found;
    if (TryOpen(e, data, size, &verdict))
      return verdict;
    // Keys expected for a new connection take the address over from keys that no longer open what comes
    // from there (a guest that joins the same host again, with a new join's secret).
    if (TryExpected(from, data, size, nowMs, &verdict))
      return verdict;
    if (e.endsAtMs)
    {
      // Its connection has ended and the other side no longer seals: a new connection begins plain.
      m_byAddress.erase(Key(from));
      return Verdict::Plain;
    }
    if (!e.strict)
      return Verdict::Plain;
    return Verdict::Unopened;  // counted by the caller once it is sure it is no raw punch
  }
  TryExpected(from, data, size, nowMs, &verdict);
  return verdict;
}

bool MpNetSeal::TryExpected(const MpNetSystemAddress& from, const uint8_t* data, size_t size, uint64_t nowMs,
                            Verdict* verdict)
{
  if (m_expected.empty())
    return false;
  std::erase_if(m_expected, [nowMs](const Expected& x) { return x.untilMs < nowMs; });
  for (Expected& x : m_expected)
    if (TryOpen(*x.entry, data, size, verdict))
    {
      if (*verdict == Verdict::Opened)
      {
        x.entry->strict = true;
        m_byAddress[Key(from)] = x.entry;
      }
      return true;
    }
  return false;
}

// ---- The seals of the started peers, by socket -----------------------------------------------------

namespace
{
std::mutex g_registryLock;
std::vector<std::pair<int, MpNetSeal*>> g_registry;
std::atomic<size_t> g_registered{0};
thread_local int t_bypass = 0;
}  // namespace

void MpNetSealRegister(int socket, MpNetSeal* seal)
{
  std::lock_guard<std::mutex> guard(g_registryLock);
  std::erase_if(g_registry, [socket](const auto& e) { return e.first == socket; });
  g_registry.emplace_back(socket, seal);
  g_registered = g_registry.size();
}

void MpNetSealUnregister(int socket)
{
  std::lock_guard<std::mutex> guard(g_registryLock);
  std::erase_if(g_registry, [socket](const auto& e) { return e.first == socket; });
  g_registered = g_registry.size();
}

MpNetSeal* MpNetSealOfSocket(int socket)
{
  if (g_registered.load(std::memory_order_relaxed) == 0)
    return nullptr;
  std::lock_guard<std::mutex> guard(g_registryLock);
  for (const auto& [s, seal] : g_registry)
    if (s == socket)
      return seal;
  return nullptr;
}

MpNetSealBypass::MpNetSealBypass() { ++t_bypass; }
MpNetSealBypass::~MpNetSealBypass() { --t_bypass; }
bool MpNetSealBypass::Active() { return t_bypass > 0; }
