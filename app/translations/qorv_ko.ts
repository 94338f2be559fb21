<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="ko_KR">
<context>
    <name>MovieFile</name>
    <message>
        <source>the file is too short to be a Flash movie</source>
        <translation>파일이 너무 짧아 플래시 무비가 아닙니다</translation>
    </message>
    <message>
        <source>the compressed movie is damaged</source>
        <translation>압축된 무비가 손상되었습니다</translation>
    </message>
    <message>
        <source>the file is not a Flash movie</source>
        <translation>플래시 무비 파일이 아닙니다</translation>
    </message>
    <message>
        <source>the movie does not exist</source>
        <translation>무비 파일이 없습니다</translation>
    </message>
    <message>
        <source>the movie cannot be read: </source>
        <translation>무비 파일을 읽을 수 없습니다: </translation>
    </message>
</context>
<context>
    <name>RufflePlayer</name>
    <message>
        <source>Loading the book…</source>
        <translation>책을 여는 중…</translation>
    </message>
    <message>
        <source>The player's files are missing from %1: %2</source>
        <translation>플레이어 파일이 %1에 없습니다: %2</translation>
    </message>
    <message>
        <source>Cannot play the movie %1: %2</source>
        <translation>무비 %1을(를) 재생할 수 없습니다: %2</translation>
    </message>
</context>
<context>
    <name>StartUp</name>
    <message>
        <source>Usage: qorv-viewer [BOOK] [-pPAGE]
       qorv-viewer -p MOVIE
       qorv-viewer --check [--json] [--play] PATH...
Shows an e-book whose pages are Flash movies.

BOOK is the book's start movie (Book.swf), the Windows program it came with (Book.exe,
played from Book.swf beside it) or a folder that holds one book; letter case does not
matter. Without a book the viewer shows its bookshelf: the books on the sticks and
discs plugged in and the books opened before. A book beside the viewer's own program
(named like it, with .swf) always opens, and BOOK is then handed to it.

  -pPAGE      the page the book begins with
  -p MOVIE    start MOVIE (beside the program, or an absolute path) instead
  --trace     print the movies' trace() output and the player's warnings on
              standard error (also QORV_TRACE=1)
  --offline   keep the book off the network: its links to the web and to mail
              and its reads of the web are refused (also QORV_OFFLINE=1)
  --check PATH...  check the books at each PATH (a book, or a folder, disc or stick
              holding many) without opening a window, and report whether each plays;
              exit status 0 when every book plays, 1 when some do not, 2 when no
              book was found
  --json      with --check: the report as JSON
  --play      with --check: also play each book unseen for a few seconds
  --help      show this help and exit
  --version   show the version and exit

QT_LOGGING_RULES="qorv.*.debug=true" logs what the player, file copies, recording and
pop-up windows do.
</source>
        <translation>사용법: qorv-viewer [책] [-p쪽]
       qorv-viewer -p 무비
       qorv-viewer --check [--json] [--play] 경로...
페이지가 플래시 무비로 된 전자책을 보여 줍니다.

책은 책의 시작 무비(Book.swf), 책과 함께 온 Windows 실행 파일(Book.exe, 옆에 있는
Book.swf를 재생합니다) 또는 책 하나가 든 폴더입니다. 대소문자는 구별하지 않습니다.
책을 주지 않으면 책장을 보여 줍니다. 책장에는 꽂혀 있는 USB 메모리와 디스크의 책과
전에 연 책이 있습니다. 뷰어 실행 파일 옆에 같은 이름의 .swf 책이 있으면 항상 그 책이
열리고, 책 인수는 그 책에 그대로 전달됩니다.

  -p쪽        책이 시작할 쪽
  -p 무비     대신 무비를 시작 (실행 파일 옆 또는 절대 경로)
  --trace     무비의 trace() 출력과 플레이어의 경고를 표준 오류로 내보냄
              (QORV_TRACE=1 도 같음)
  --offline   책이 네트워크를 쓰지 못하게 함: 웹과 메일로 가는 링크와 웹에서
              읽기를 거절함 (QORV_OFFLINE=1 도 같음)
  --check 경로...  각 경로(책 하나, 또는 책이 여러 권 든 폴더, 디스크, USB 메모리)의 책을
              창을 열지 않고 검사해 재생되는지 알려 줌. 모든 책이 재생되면 종료 상태 0,
              재생되지 않는 책이 있으면 1, 책을 찾지 못하면 2
  --json      --check와 함께: 보고서를 JSON으로
  --play      --check와 함께: 각 책을 보이지 않게 몇 초 동안 재생도 함
  --help      이 도움말을 보이고 끝냄
  --version   버전을 보이고 끝냄

QT_LOGGING_RULES="qorv.*.debug=true" 이면 플레이어, 파일 복사, 녹음, 팝업 창의
동작을 기록합니다.
</translation>
    </message>
    <message>
        <source>Open a book</source>
        <translation>책 열기</translation>
    </message>
    <message>
        <source>Books (*.swf *.SWF *.exe *.EXE)</source>
        <translation>책 (*.swf *.SWF *.exe *.EXE)</translation>
    </message>
    <message>
        <source>Flash movies (*.swf *.SWF)</source>
        <translation>플래시 무비 (*.swf *.SWF)</translation>
    </message>
    <message>
        <source>Book programs (*.exe *.EXE)</source>
        <translation>책 실행 파일 (*.exe *.EXE)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>모든 파일 (*)</translation>
    </message>
    <message>
        <source>No book was found at %1.

Open a book's start movie (.swf), the Windows program it came with (.exe) or the folder that holds it.</source>
        <translation>%1에서 책을 찾을 수 없습니다.

책의 시작 무비(.swf), 책과 함께 온 Windows 실행 파일(.exe) 또는 책이 든 폴더를 여십시오.</translation>
    </message>
    <message>
        <source>Copyright (C) 2026 QORV maintainers
License GPLv3+: GNU GPL version 3 or later &lt;https://gnu.org/licenses/gpl.html&gt;.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
The movies play in Ruffle, licensed under MIT or Apache-2.0.
</source>
        <translation>Copyright (C) 2026 QORV maintainers
라이선스 GPLv3+: GNU GPL 버전 3 또는 그 이후 버전 &lt;https://gnu.org/licenses/gpl.html&gt;.
이 프로그램은 자유 소프트웨어입니다. 자유롭게 고치고 다시 배포할 수 있습니다.
법이 허용하는 한도에서 어떠한 보증도 없습니다.
무비는 MIT 또는 Apache-2.0 라이선스인 Ruffle로 재생됩니다.
</translation>
    </message>
</context>
<context>
    <name>BookshelfWindow</name>
    <message>
        <source>Bookshelf - QORV EBook Viewer</source>
        <translation>책장 - QORV EBook Viewer</translation>
    </message>
    <message>
        <source>Looking for it…</source>
        <translation>찾는 중…</translation>
    </message>
    <message>
        <source>Choose a book to read.</source>
        <translation>읽을 책을 고르세요.</translation>
    </message>
    <message>
        <source>Books</source>
        <translation>책 목록</translation>
    </message>
    <message>
        <source>No books yet. Plug in the stick or disc that holds a book, or open another book.</source>
        <translation>아직 책이 없습니다. 책이 든 USB 메모리나 디스크를 꽂거나 다른 책을 여세요.</translation>
    </message>
    <message>
        <source>Open another book…</source>
        <translation>다른 책 열기…</translation>
    </message>
    <message>
        <source>Take off the list</source>
        <translation>목록에서 빼기</translation>
    </message>
    <message>
        <source>Clear the list</source>
        <translation>목록 지우기</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
    <message>
        <source>Not plugged in</source>
        <translation>연결되어 있지 않음</translation>
    </message>
</context>
<context>
    <name>PagePrinter</name>
    <message>
        <source>Print</source>
        <translation>인쇄</translation>
    </message>
    <message>
        <source>No printer is set up on this computer, or the printing system is not running.</source>
        <translation>이 컴퓨터에 설정된 프린터가 없거나 인쇄 시스템이 실행되고 있지 않습니다.</translation>
    </message>
    <message>
        <source>The page could not be printed: the printer %1 could not be reached.</source>
        <translation>페이지를 인쇄하지 못했습니다: 프린터 %1에 연결할 수 없습니다.</translation>
    </message>
    <message>
        <source>The page could not be printed: the printing system did not take the job.</source>
        <translation>페이지를 인쇄하지 못했습니다: 인쇄 시스템이 작업을 받지 않았습니다.</translation>
    </message>
</context>
<context>
    <name>BookCheck</name>
    <message>
        <source>the player did not finish: stopped</source>
        <translation>플레이어가 끝나지 않아 멈췄습니다</translation>
    </message>
    <message>
        <source>the player crashed</source>
        <translation>플레이어가 비정상 종료했습니다</translation>
    </message>
    <message>
        <source>the movie never started</source>
        <translation>무비가 시작되지 않았습니다</translation>
    </message>
    <message>
        <source>the start movie %1 is not there</source>
        <translation>시작 무비 %1이(가) 없습니다</translation>
    </message>
    <message>
        <source>no page-variable file: the viewer's defaults apply</source>
        <translation>페이지 변수 파일이 없습니다. 뷰어의 기본값을 씁니다</translation>
    </message>
    <message>
        <source>the page-variable file is too large to read (%1 MB)</source>
        <translation>페이지 변수 파일이 너무 커서 읽지 않습니다 (%1 MB)</translation>
    </message>
    <message>
        <source>the page-variable file cannot be read</source>
        <translation>페이지 변수 파일을 읽을 수 없습니다</translation>
    </message>
    <message>
        <source>the page-variable file is damaged: it holds no "&amp;name=value&amp;" records</source>
        <translation>페이지 변수 파일이 손상되었습니다: "&amp;이름=값&amp;" 항목이 없습니다</translation>
    </message>
    <message>
        <source>%1 is there more than once, in names that differ only in letter case</source>
        <translation>%1이(가) 대소문자만 다른 이름으로 여러 개 있습니다</translation>
    </message>
    <message>
        <source>%1 is named %2 on the disc (letter case differs; found all the same)</source>
        <translation>%1은(는) 디스크에 %2(으)로 있습니다 (대소문자가 다르지만 찾습니다)</translation>
    </message>
    <message>
        <source>%1 names %2 %3, which is not there</source>
        <translation>%1에서 %2 %3을(를) 가리키지만 그 파일이 없습니다</translation>
    </message>
    <message>
        <source>the pop-up movie</source>
        <translation>팝업 무비</translation>
    </message>
    <message>
        <source>the movie</source>
        <translation>무비</translation>
    </message>
    <message>
        <source>the file</source>
        <translation>파일</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>%1을(를) 읽을 수 없습니다</translation>
    </message>
    <message>
        <source>%1 holds Screen video 2, which the engine does not decode</source>
        <translation>%1에 Screen video 2 동영상이 들어 있지만 엔진이 디코딩하지 못합니다</translation>
    </message>
    <message>
        <source>%1 sends "%2", which this viewer does not know: nothing happens</source>
        <translation>%1이(가) "%2"을(를) 보내지만 이 뷰어가 모르는 명령이라 아무 일도 일어나지 않습니다</translation>
    </message>
    <message>
        <source>%1 sends "%2", which does nothing in this viewer</source>
        <translation>%1이(가) "%2"을(를) 보내지만 이 뷰어에서는 아무 일도 하지 않습니다</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>읽을 수 없습니다</translation>
    </message>
    <message>
        <source>too large to read (%1 MB)</source>
        <translation>너무 커서 읽지 않습니다 (%1 MB)</translation>
    </message>
    <message>
        <source>wants the network: it links to or reads from the web</source>
        <translation>네트워크가 필요합니다: 웹으로 연결하거나 웹에서 읽습니다</translation>
    </message>
    <message>
        <source>will not play as made</source>
        <translation>만든 대로 재생되지 않습니다</translation>
    </message>
    <message>
        <source>plays, with notes</source>
        <translation>재생됩니다 (참고 사항 있음)</translation>
    </message>
    <message>
        <source>plays</source>
        <translation>재생됩니다</translation>
    </message>
    <message>
        <source>start movie</source>
        <translation>시작 무비</translation>
    </message>
    <message>
        <source>pop-up</source>
        <translation>팝업</translation>
    </message>
    <message>
        <source>loaded</source>
        <translation>불러옴</translation>
    </message>
    <message>
        <source>page material</source>
        <translation>페이지 자료</translation>
    </message>
    <message>
        <source>carried out (%1)</source>
        <translation>실행함 (%1)</translation>
    </message>
    <message>
        <source>opens the file %1</source>
        <translation>파일 %1을(를) 엶</translation>
    </message>
    <message>
        <source>opens the pop-up %1</source>
        <translation>팝업 %1을(를) 엶</translation>
    </message>
    <message>
        <source>loads the movie %1</source>
        <translation>무비 %1을(를) 불러옴</translation>
    </message>
    <message>
        <source>does nothing (%1)</source>
        <translation>아무 일도 하지 않음 (%1)</translation>
    </message>
    <message>
        <source>not known to this viewer (%1): nothing happens</source>
        <translation>이 뷰어가 모르는 명령 (%1): 아무 일도 일어나지 않음</translation>
    </message>
    <message numerus="yes">
        <source>%n frame(s)</source>
        <translation>
            <numerusform>%n프레임</numerusform>
        </translation>
    </message>
    <message>
        <source>problem</source>
        <translation>문제</translation>
    </message>
    <message>
        <source>(computed)</source>
        <translation>(계산된 값)</translation>
    </message>
    <message>
        <source>links</source>
        <translation>링크</translation>
    </message>
    <message>
        <source>reads from the web</source>
        <translation>웹에서 읽음</translation>
    </message>
    <message>
        <source>prints</source>
        <translation>인쇄</translation>
    </message>
    <message>
        <source>video</source>
        <translation>동영상</translation>
    </message>
    <message>
        <source>sound</source>
        <translation>소리</translation>
    </message>
    <message>
        <source>device fonts</source>
        <translation>장치 글꼴</translation>
    </message>
    <message>
        <source>where</source>
        <translation>위치</translation>
    </message>
    <message>
        <source>verdict</source>
        <translation>판정</translation>
    </message>
    <message>
        <source>engine</source>
        <translation>엔진</translation>
    </message>
    <message>
        <source>first page</source>
        <translation>첫 페이지</translation>
    </message>
    <message>
        <source>movies</source>
        <translation>무비</translation>
    </message>
    <message>
        <source>%1: no book found there</source>
        <translation>%1: 책을 찾지 못했습니다</translation>
    </message>
    <message>
        <source>%1 of %2 books checked: %3 play, %4 play with notes, %5 will not play as made</source>
        <translation>책 %2권 중 %1권 검사: 재생됨 %3권, 참고 사항과 함께 재생됨 %4권, 만든 대로 재생되지 않음 %5권</translation>
    </message>
    <message>
        <source>interrupted: the books not checked are not in this report</source>
        <translation>중단됨: 검사하지 못한 책은 이 보고서에 없습니다</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>알 수 없는 옵션 %1</translation>
    </message>
    <message>
        <source>name at least one book, folder or drive to check</source>
        <translation>검사할 책, 폴더 또는 드라이브를 하나 이상 지정하십시오</translation>
    </message>
    <message>
        <source>plays MP4/F4V video through NetStream, which the engine does not play</source>
        <translation>NetStream으로 MP4/F4V 동영상을 재생하지만 엔진이 재생하지 못합니다</translation>
    </message>
    <message>
        <source>holds Screen video 2, which the engine does not decode</source>
        <translation>Screen video 2 동영상이 들어 있지만 엔진이 디코딩하지 못합니다</translation>
    </message>
    <message>
        <source>prints with ActionScript 3's PrintJob, which the engine does not have</source>
        <translation>ActionScript 3의 PrintJob으로 인쇄하지만 엔진에 PrintJob이 없습니다</translation>
    </message>
    <message>
        <source>uses a camera, which the engine does not offer</source>
        <translation>카메라를 쓰지만 엔진이 카메라를 제공하지 않습니다</translation>
    </message>
    <message>
        <source>uses LocalConnection, which joins movies of one window only: pop-ups do not hear each other</source>
        <translation>LocalConnection을 씁니다. 한 창 안의 무비끼리만 연결되므로 팝업 창끼리는 서로 듣지 못합니다</translation>
    </message>
    <message>
        <source>prints with PrintJob, which the engine lacks: this viewer prints the page as shown</source>
        <translation>PrintJob으로 인쇄합니다. 엔진에는 없으므로 이 뷰어가 보이는 대로 페이지를 인쇄합니다</translation>
    </message>
    <message>
        <source>has print buttons: this viewer prints what the page shows, as a picture</source>
        <translation>인쇄 단추가 있습니다. 이 뷰어는 페이지에 보이는 것을 그림으로 인쇄합니다</translation>
    </message>
    <message>
        <source>holds Speex sound, which the engine may leave silent</source>
        <translation>Speex 소리가 들어 있어 엔진에서 소리가 나지 않을 수 있습니다</translation>
    </message>
    <message>
        <source>leaves text to the system's fonts, drawn here with NanumGothic</source>
        <translation>글자를 시스템 글꼴에 맡깁니다. 여기서는 나눔고딕으로 그립니다</translation>
    </message>
</context>
<context>
    <name>MovieReader</name>
    <message>
        <source>not a Flash video (FLV) file</source>
        <translation>플래시 동영상(FLV) 파일이 아닙니다</translation>
    </message>
    <message>
        <source>damaged: no video or sound in the Flash video file</source>
        <translation>손상됨: 플래시 동영상 파일에 영상도 소리도 없습니다</translation>
    </message>
    <message>
        <source>more than %1 tags: read as far as that</source>
        <translation>태그가 %1개를 넘습니다: 거기까지만 읽었습니다</translation>
    </message>
    <message>
        <source>damaged: a tag runs past the end of the movie</source>
        <translation>손상됨: 태그가 무비의 끝을 넘어갑니다</translation>
    </message>
    <message>
        <source>more than %1 actions: read as far as that</source>
        <translation>액션이 %1개를 넘습니다: 거기까지만 읽었습니다</translation>
    </message>
    <message>
        <source>not a Flash movie</source>
        <translation>플래시 무비가 아닙니다</translation>
    </message>
    <message>
        <source>damaged: the header gives a length shorter than itself</source>
        <translation>손상됨: 머리글의 길이가 머리글보다 짧습니다</translation>
    </message>
    <message>
        <source>too large: %1 MB uncompressed (at most %2 MB are read)</source>
        <translation>너무 큼: 압축을 풀면 %1 MB (최대 %2 MB까지 읽음)</translation>
    </message>
    <message>
        <source>damaged: the movie ends inside its header</source>
        <translation>손상됨: 무비가 머리글 중간에서 끝납니다</translation>
    </message>
    <message>
        <source>damaged: the file ends early or its compressed data is broken (%1 of %2 bytes read)</source>
        <translation>손상됨: 파일이 일찍 끝나거나 압축 데이터가 깨졌습니다 (%2바이트 중 %1바이트 읽음)</translation>
    </message>
</context>
</TS>