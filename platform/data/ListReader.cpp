// The reading thread of a list reader, and the list of readers whose threads are still to be
// joined.
#include "platform/data/ListReader.h"

#include <vector>

#include "platform/rtl/Types.h"

namespace {

// Every reader from its start until its thread is joined. A thread that has ended is joined
// when the next reader starts; one whose reader was stopped (its statement interrupted) when
// JoinListReaders asks, and when the program ends. A reader still read by its owner is left
// alone: its thread may be waiting for the owner to take rows.
class TListReaders {
 public:
  ~TListReaders() { Join(true); }
  void Add(std::shared_ptr<TListReaderCore> Reader) {
    std::lock_guard<std::mutex> lock(FLock);
    FReaders.push_back(std::move(Reader));
  }
  void Join(bool Stopped) {
    std::vector<std::shared_ptr<TListReaderCore>> join;
    {
      std::lock_guard<std::mutex> lock(FLock);
      for (auto it = FReaders.begin(); it != FReaders.end();) {
        if ((*it)->Ended || (Stopped && (*it)->Stopped)) {
          join.push_back(std::move(*it));
          it = FReaders.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (auto& r : join)
      if (r->Thread.joinable() && r->Thread.get_id() != std::this_thread::get_id()) r->Thread.join();
  }

 private:
  std::mutex FLock;
  std::vector<std::shared_ptr<TListReaderCore>> FReaders;
};

TListReaders& Readers() {
  static TListReaders readers;
  return readers;
}

}  // namespace

TListReaderCore::~TListReaderCore() {
  // The last owner of a reader whose thread was not joined: that thread's own function, which
  // has returned (or the list of readers as the program ends).
  if (!Thread.joinable()) return;
  if (Thread.get_id() == std::this_thread::get_id()) Thread.detach();
  else Thread.join();
}

void TListReaderCore::Start(const std::shared_ptr<TListReaderCore>& Self, const TListReaderConnection& Connection,
                            std::function<void(TSQLConnection&)> Read) {
  Readers().Join(false);
  Self->Thread = std::thread([Self, Connection, Read = std::move(Read)] { Self->Run(Connection, Read); });
  Readers().Add(Self);
}

void TListReaderCore::Run(const TListReaderConnection& Connection, const std::function<void(TSQLConnection&)>& Read) {
  struct TEnded {
    TListReaderCore* R;
    ~TEnded() { R->Ended = true; }
  } ended{this};
  try {
    TSQLConnection db(nullptr);
    db.Params()->SetText(Connection.Params);
    db.Params()->SetValues(u"ReadOnly", u"True");
    db.SetStatementRule(Connection.Rule);
    db.SetBusyTimeout(Connection.BusyTimeout);
    db.OnProgress = [this] { return Cancelled.load(std::memory_order_relaxed); };
    db.OnBusyWait = [this](bool IsWaiting) {
      std::lock_guard<std::mutex> lock(Lock);
      Waiting = IsWaiting;
      Post(false);
    };
    {
      std::lock_guard<std::mutex> lock(Lock);
      if (Cancelled) return;
      Reader = &db;
    }
    struct TLeave {
      TListReaderCore* R;
      ~TLeave() {
        std::lock_guard<std::mutex> lock(R->Lock);
        R->Reader = nullptr;
      }
    } leave{this};
    Read(db);
    std::lock_guard<std::mutex> lock(Lock);
    if (Cancelled || Done) return;
    Done = true;
    Post(false);
    Changed.notify_all();
  } catch (const Exception& e) {
    Fail(e.Clone());
  } catch (const std::exception& e) {
    Fail(std::make_unique<Exception>(Utf8ToString(e.what())));
  }
}

void TListReaderCore::Fail(std::unique_ptr<Exception> Failure) {
  std::lock_guard<std::mutex> lock(Lock);
  // A list handed over whole stays so: the owner may already have taken its end.
  if (Cancelled || Done) return;
  Failed = true;
  Error = std::move(Failure);
  Post(false);
  Changed.notify_all();
}

void TListReaderCore::Post(bool FromOwner) {
  if (Posted && !FromOwner) return;
  Posted = true;
  if (OnReady) OnReady(FromOwner);
}

void TListReaderCore::WaitForRoom() {
  std::unique_lock<std::mutex> lock(Lock);
  Changed.wait(lock, [&] { return Cancelled || WaitingRows < RoomRows; });
}

void TListReaderCore::Stop() {
  {
    std::lock_guard<std::mutex> lock(Lock);
    // A list that has ended has nothing left to stop.
    if (!Done && !Failed) {
      Cancelled = true;
      if (Reader) Reader->Interrupt();
    }
    Stopped = true;
  }
  Changed.notify_all();
}

void JoinListReaders() { Readers().Join(true); }
