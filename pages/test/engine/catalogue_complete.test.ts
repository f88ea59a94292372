// Every condition and action id a project may use is registered by some module: a project saved
// with any of them opens and runs without "definición desconocida" or "sin implementación".
import { describe, expect, it } from 'vitest';
import { catalogue } from '../../src/engine/modules';

const CONDITIONS = `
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
  umOnClose umOnOpen wheelAny wheelDown wheelUp
`;
const ACTIONS = `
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
  volDown volUp wait waitR zBack zFront
`;
// Behaviour modules' own entries (conditions and actions share the id space).
const BEHAVIOUR_ENTRIES = `
  btStart btStop buAccel buAngle buGrav buSpeed caCtl caIgn caMax caSim caSpeed caStop chCool
  chPause chStop chTarget dragDrop dragStart e8Accel e8Ctl e8Ign e8Sim e8Speed e8Stop fadeStart
  fadeStop fadeTimes flash flashStop foClear foDelay foObj foPause foStop lightSet lightSw losCone
  losObsAdd losObsClear losRange losTrack losUntrack mtAdd mtAddObj mtClear mtGo mtGoObj mtSpeed
  mtStop obAccel obAngle obCenter obPin obRadius obSpeed obUnpin pfGo pfGoObj pfObsAdd pfObsClear
  pfStop phForce phImpulse phImpulseXY phJoint phJointOff phMass phSpin phStopAll phTorque pinTo
  platCtl platForce platImpulse platSim platWallOn rtAccel rtSpeed shadowSw sineMag sineMov
  sinePeriod sinePhase sineWave tlCtl tlGo tlGrid tlIgn tlSim tlSpeed tuAdd tuClear tuDrop tuPred
  tuRange tuRate tuRotate tweenPause tweenProp tweenResume tweenStop tweenTwo unpin btOn btRunning
  buDist caMoving caSpeedCmp carHas carOn chCan chHas chNear fadeInEnd fadeOutEnd fadeWaitEnd
  flashEnd foHas inLight isDragging isFlashing isPinned lightIsOn losAtLast losLost losSeeing
  losSees mtArrived mtBlocked mtLeft mtMoving onDragStart onDrop pfArrived pfFail pfFound pfMoving
  phHit phJointed phMoving pinnedTo platClimbing platSliding platWall platWallJump rtSpinning
  tlAtCell tlCanMove tlMoving tlMovingDir tuAcq tuHas tuShoot tweenDone tweenPlaying
`;

const ids = (block: string) => block.split(/\s+/).filter(Boolean);

describe('the catalogue is complete', () => {
  it.each([
    ['conditions', ids(CONDITIONS), true],
    ['actions', ids(ACTIONS), false],
  ])('every id of the %s is registered as one', (_name, list, condition) => {
    const missing = list.filter((id) => !catalogue.definitions.has(id));
    const wrongKind = list.filter((id) => catalogue.definitions.has(id) && !!catalogue.definitions.get(id)!.c !== condition);
    expect({ missing, wrongKind }).toEqual({ missing: [], wrongKind: [] });
  });

  it('every behaviour entry is registered, and the three lists hold 462 distinct ids', () => {
    const all = new Set([...ids(CONDITIONS), ...ids(ACTIONS), ...ids(BEHAVIOUR_ENTRIES)]);
    expect(all.size).toBe(462);
    expect(ids(BEHAVIOUR_ENTRIES).filter((id) => !catalogue.definitions.has(id))).toEqual([]);
  });

  it('every registered entry has an implementation, so the layout check never says "sin implementación"', () => {
    const noRun = [...catalogue.definitions.keys()].filter((id) => !catalogue.condition(id) && !catalogue.action(id));
    expect(noRun).toEqual([]);
  });
});
