#pragma once
// A list read beside the window: TSQLListReader runs its owner's reading of a statement on a
// thread of its own, with a connection of its own (the owner's connection parameters,
// read-only), and hands the batches of rows it makes to the owner's thread, which takes them
// when it is told to and may stop the reading at any time.
//
// Threads. The reading thread runs the owner's read function with its own TSQLConnection; what
// the function makes there is its own until it delivers it. Batches, the end of the list (or its
// failure) and whether the statement waits for another program's lock are handed over under the
// reader's lock. OnReady is called on the reading thread, with that lock held, when there is
// something to take and no call of the owner is on its way: it may only queue a call to the
// owner's thread, never call the reader. Everything else (Start, Take, WaitForBatch, Notify,
// Failure, Stop) is the owner's thread's. A reading thread that goes on delivering pauses while
// the owner has RoomRows rows or more still to take.
//
// Stopping. Stop (and the reader's destructor) abandons the reading: the running statement is
// interrupted (the connection's OnProgress answers the stop), nothing more is delivered, and
// the thread ends by itself. Threads that have ended are joined when the next reader starts;
// JoinListReaders waits for every stopped one (a window that goes, the program's end).
//
// Errors. A failure of the read function (an ESQLiteError, any other Exception, a standard
// exception) ends the list: Take answers lrEnd and Failure gives the error, whose Kind() tells
// a lock held too long (Busy, Locked) and a stop (Interrupted) from other failures.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/data/SqlExpr.h"

// What the owner's thread finds when it takes from a reader.
enum TListTake : Byte {
  lrNone,   // nothing yet: OnReady is called again when something comes
  lrBatch,  // a batch, in the order delivered
  lrEnd,    // the list is read (Failure: nullptr) or failed; nothing follows
};

// How the reading thread's connection is made.
struct TListReaderConnection {
  String Params;                // the owner connection's Params text ("ReadOnly=True" is added)
  Integer BusyTimeout = 0;      // how long a statement waits for another program's lock
  TStatementRule Rule = srAny;  // what the statement text may be
};

// The state a reader shares with its thread, apart from the batches: the reading thread and
// the list of ended threads keep it alive (ListReader.cpp).
class TListReaderCore {
 public:
  TListReaderCore() = default;
  TListReaderCore(const TListReaderCore&) = delete;
  TListReaderCore& operator=(const TListReaderCore&) = delete;
  virtual ~TListReaderCore();

  // See TSQLListReader::OnReady.
  std::function<void(bool FromOwner)> OnReady;
  std::size_t RoomRows = std::size_t(1) << 15;

  std::mutex Lock;
  std::condition_variable Changed;
  std::atomic<bool> Cancelled{false};
  std::atomic<bool> Stopped{false};  // the owner let go of it: its thread may be joined
  std::atomic<bool> Ended{false};    // the thread's function has returned
  std::thread Thread;
  // Under Lock.
  TSQLConnection* Reader = nullptr;  // while the reading thread's connection is open
  std::size_t WaitingRows = 0;
  bool Done = false, Failed = false;
  std::unique_ptr<Exception> Error;
  bool Waiting = false;  // the statement waits for another program's lock
  bool Posted = false;   // a call to the owner is on its way

  // Starts the thread, which runs Read with the connection once it is made.
  static void Start(const std::shared_ptr<TListReaderCore>& Self, const TListReaderConnection& Connection,
                    std::function<void(TSQLConnection&)> Read);
  // Calls OnReady unless a call is on its way (FromOwner: in any case). Lock held.
  void Post(bool FromOwner);
  // The reading side: waits while the owner has RoomRows rows or more to take.
  void WaitForRoom();
  // The owner's side: abandons the reading.
  void Stop();

 private:
  void Run(const TListReaderConnection& Connection, const std::function<void(TSQLConnection&)>& Read);
  void Fail(std::unique_ptr<Exception> Failure);
};

// A reader of a list whose batches are of type TBatch (movable and default-constructible). The
// owner holds it (it moves not); its destructor stops the reading.
template <class TBatch>
class TSQLListReader {
  struct TState;

 public:
  // The reading side, given to the read function on the reading thread.
  class TSink {
   public:
    // Hands a batch of Rows rows to the owner (nothing once stopped). After a batch that is not
    // the last, waits while the owner has RoomRows rows or more to take; the last ends the list.
    void Deliver(TBatch&& Batch, std::size_t Rows, bool Last) {
      {
        std::lock_guard<std::mutex> lock(FState->Lock);
        if (FState->Cancelled) return;
        FState->WaitingRows += Rows;
        FState->Batches.push_back(TEntry{std::move(Batch), Rows});
        if (Last) FState->Done = true;
        FState->Post(false);
        FState->Changed.notify_all();
      }
      if (!Last) FState->WaitForRoom();
    }
    // Whether the owner abandoned the reading (the statement is interrupted as well).
    bool Stopped() const { return FState->Cancelled.load(std::memory_order_relaxed); }

   private:
    friend class TSQLListReader;
    TState* FState = nullptr;
  };

  TSQLListReader() : F(std::make_shared<TState>()) {}
  ~TSQLListReader() { F->Stop(); }
  TSQLListReader(const TSQLListReader&) = delete;
  TSQLListReader& operator=(const TSQLListReader&) = delete;

  // Called on the reading thread, with the reader's lock held, when something new is there and
  // no call is on its way (FromOwner false), and on the owner's thread by Notify (true): queues
  // the owner's call of Take. Set before Start.
  void SetOnReady(std::function<void(bool FromOwner)> OnReady) { F->OnReady = std::move(OnReady); }
  // The reading thread pauses after a batch while the owner has this many rows to take.
  void SetRoomRows(std::size_t Rows) { F->RoomRows = Rows; }

  // Starts reading (once): Read runs on the reading thread with its connection and the sink;
  // its return ends the list (if the last batch did not), an exception fails it. Threads of
  // readers that have ended are joined first.
  void Start(const TListReaderConnection& Connection, std::function<void(TSQLConnection&, TSink&)> Read) {
    std::shared_ptr<TState> state = F;
    TListReaderCore::Start(F, Connection, [state, read = std::move(Read)](TSQLConnection& Db) {
      TSink sink;
      sink.FState = state.get();
      read(Db, sink);
    });
  }

  // The next batch, the end, or nothing (then OnReady is called again when something comes).
  // Waiting tells whether the statement waits for another program's lock.
  TListTake Take(TBatch& Batch, bool& Waiting) {
    std::lock_guard<std::mutex> lock(F->Lock);
    Waiting = F->Waiting;
    if (!F->Batches.empty()) {
      Batch = std::move(F->Batches.front().Batch);
      F->WaitingRows -= F->Batches.front().Rows;
      F->Batches.pop_front();
      F->Changed.notify_all();
      return lrBatch;
    }
    if (F->Done || F->Failed) return lrEnd;
    F->Posted = false;
    return lrNone;
  }
  // Blocks until there is a batch to take or the list has ended.
  void WaitForBatch() {
    std::unique_lock<std::mutex> lock(F->Lock);
    F->Changed.wait(lock, [&] { return !F->Batches.empty() || F->Done || F->Failed; });
  }
  // Calls OnReady(true) now, whether or not a call is on its way (the owner stopped taking
  // before the batches ran out, or let a call go by).
  void Notify() {
    std::lock_guard<std::mutex> lock(F->Lock);
    F->Post(true);
  }
  // After Take answered lrEnd: the failure; nullptr when the list was read whole.
  const Exception* Failure() const { return F->Error.get(); }
  // Abandons the reading (see above); once the list has ended, lets its thread be joined.
  void Stop() { F->Stop(); }

 private:
  struct TEntry {
    TBatch Batch;
    std::size_t Rows;
  };
  struct TState : TListReaderCore {
    std::deque<TEntry> Batches;  // under Lock
  };
  std::shared_ptr<TState> F;
};

// Waits for the threads of every reader that was stopped (their statements were interrupted,
// so they end soon) or has ended.
void JoinListReaders();
