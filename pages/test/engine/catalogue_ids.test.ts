// Every condition and action id a game may hold is registered, as the right kind, with a Spanish
// label and an implementation: a layout using any of them compiles without "sin implementación".
import { describe, expect, it } from 'vitest';
import { catalogue } from '../../src/engine/modules';

const words = (t: string): string[] => t.trim().split(/\s+/);

const CONDITIONS = words(`
  after anyKey arrHas chance chancePS ckHas click clickR cmpCount cmpExpr cmpIV cmpVar dblClick
  dicHas dlgIdle dlgOnEnd dlgOnSignal dlgOpen dlgResult every everyR fallStart fmMark forEachArr
  forEachDic forEachObj grpActive grpInactive hits hitsOn hover hsObj hsOn idleEnd idleStart inAir
  isFalling isFlipX isHidden isIdle isJumping isMoving isPaused isRunning isShown isTouch jumpEnd
  justJumped justLanded keyDown keyHit keyUp layerEnabled layerOpIs layerVisible losObj losPos
  mClickL mClickM mClickR mDbl mHoldL mHoldR mUpL mUpR menuBtn menuBtnDown menuBtnHover menuIsOpen
  menuOnClose menuOnOpen movLeft movRight notPaused offScreen onCreated onDestroyed onFloor onPause
  onResume onScreen outLayout padAny padConn padCount padDev padDisc padDown padFlick padHit padOn
  padRamp padReconn padStick padStickMag padTrig padType padUp padVib pickAll pickIV pickIdx
  pickNearObj pickNearXY pickRadiusObj pickRadiusXY pickRandom pickUID runEnd runStart saveExists
  sigAlive sigTouch slowEnd slowOn smAllows smEnter smExit smIn smTime sndIdle sndPlaying start
  tcDouble tcHold tcLong tcPress tcRelease tcStick tcSwipe tcTap tick timerDone timerRun tmAt tmCell
  tmSolidAt trkIdle trkPlaying txBusy typed uiDown uiEnabled uiHover uiPressed uiShown umIsOpen
  umOnClose umOnOpen wheelAny wheelDown wheelUp btOn btRunning buDist caMoving caSpeedCmp carHas
  carOn chCan chHas chNear fadeInEnd fadeOutEnd fadeWaitEnd flashEnd foHas inLight isDragging
  isFlashing isPinned lightIsOn losAtLast losLost losSeeing losSees mtArrived mtBlocked mtLeft
  mtMoving onDragStart onDrop pfArrived pfFail pfFound pfMoving phHit phJointed phMoving pinnedTo
  platClimbing platSliding platWall platWallJump rtSpinning tlAtCell tlCanMove tlMoving tlMovingDir
  tuAcq tuHas tuShoot tweenDone tweenPlaying
`);

const ACTIONS = words(`
  addIV addVar arrClear arrFill arrInsert arrPush arrRemove arrResize arrReverse arrSet arrShuffle
  arrSort bhvOff bhvOn callFn camFollow camPan camRelease camReset camRotStop camRotate camShake
  camShakeStop camZoomIn camZoomOut camZoomStop color delSave destroy dicAdd dicClear dicRemove
  dicSet dlgClose dlgDown dlgNext dlgPick dlgPrev dlgResume dlgSkip dlgSpeed dlgStart dlgUp fallThru
  flipX flipY fnExit fnRet goto gotoT grpOff grpOn grpToggle hitstop hitstopObj jump layerEn layerOp
  layerSet layerVis loadGame log luxLevel luxOn masterVol menuBack menuClose menuCloseAll menuEnable
  menuGo menuOpen menuShow menuText menuToggle mono move moveBy moveTo moveToMouse moveToObj
  muteTrack padRumble padRumbleOff padRumbleOn panTrack pause persistClear pitch play playFrom
  pointMouse pointObj psBurst psBurstAt psOff psOn randPos randRot randVar restart resume rotBy
  saveGame scale setAnim setBar setIV setLayer setOpacity setPos setRot setSize setText setVar
  setVel setVisible setVol sigBox sigClear slowmo smGoto spawn spawnAt spawnHere spawnMouse spin
  startTimer stopSnd stopTimer stopTrack tcBtnLabel tcBtnShow tcVibrate tmClear tmRect tmSet tmSetAt
  tmSolid togglePause toggleVar touchShow uiEnable uiShow uiText umBack umClose umGo varLoad varSave
  volDown volUp wait waitR zBack zFront btStart btStop buAccel buAngle buGrav buSpeed caCtl caIgn
  caMax caSim caSpeed caStop chCool chPause chStop chTarget dragDrop dragStart e8Accel e8Ctl e8Ign
  e8Sim e8Speed e8Stop fadeStart fadeStop fadeTimes flash flashStop foClear foDelay foObj foPause
  foStop lightSet lightSw losCone losObsAdd losObsClear losRange losTrack losUntrack mtAdd mtAddObj
  mtClear mtGo mtGoObj mtSpeed mtStop obAccel obAngle obCenter obPin obRadius obSpeed obUnpin pfGo
  pfGoObj pfObsAdd pfObsClear pfStop phForce phImpulse phImpulseXY phJoint phJointOff phMass phSpin
  phStopAll phTorque pinTo platCtl platForce platImpulse platSim platWallOn rtAccel rtSpeed shadowSw
  sineMag sineMov sinePeriod sinePhase sineWave tlCtl tlGo tlGrid tlIgn tlSim tlSpeed tuAdd tuClear
  tuDrop tuPred tuRange tuRate tuRotate tweenPause tweenProp tweenResume tweenStop tweenTwo unpin
`);

describe('the catalogue', () => {
  it.each([
    ['condition', CONDITIONS],
    ['action', ACTIONS],
  ] as const)('registers every %s id with a label and an implementation', (kind, ids) => {
    const wrong = ids.filter((id) => {
      const def = catalogue.definitions.get(id);
      const run = kind === 'condition' ? catalogue.condition(id) : catalogue.action(id);
      return !def || !run || (def.c === 1) !== (kind === 'condition') || def.l.trim() === '';
    });
    expect(wrong).toEqual([]);
  });
});
